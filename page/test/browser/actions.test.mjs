// Task actions from the page act on the engine: checked over RPC, not only in the page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Aria2 } from '../support/aria2.mjs';
import { FileServer } from '../support/fileServer.mjs';
import { launch, openPage, settingsFor } from '../support/browser.mjs';
import { rows, waitFor, clickRow, assertClean, query, act } from '../support/page.mjs';

let aria2;
let files;
let browser;
let page;
const gids = {};

async function status(gid) {
  return (await aria2.call('aria2.tellStatus', gid, ['status'])).status;
}

async function waitingOrder() {
  return (await aria2.call('aria2.tellWaiting', 0, 100, ['gid'])).map((t) => t.gid);
}

before(async () => {
  const served = {};
  for (const n of ['q1', 'q2', 'q3', 'q4', 'q5']) served['/' + n + '.bin'] = Buffer.alloc(3_000_000, 3);
  files = await new FileServer(served, 50_000).start();
  aria2 = await new Aria2({ extra: ['--max-concurrent-downloads=1'] }).start();
  // The failing task goes first so it fails at once; then q1 runs and q2-q5 wait.
  gids.bad = await aria2.call('aria2.addUri', [files.url('/missing.bin')], { 'max-tries': '1', 'dir': aria2.dir + '/bad' });
  await aria2.until(async () => (await status(gids.bad)) === 'error', 'failed task');
  for (const n of ['q1', 'q2', 'q3', 'q4', 'q5']) gids[n] = await aria2.call('aria2.addUri', [files.url('/' + n + '.bin')], {});
  browser = await launch();
  page = await openPage(browser.context, settingsFor(aria2));
  await waitFor(async () => (await rows(page)).filter((r) => r.name.endsWith('.bin')).length === 6, 'six named rows');
});

after(async () => {
  await page?.close();
  await browser?.close();
  await aria2?.cleanup();
  await files?.stop();
});

test('Ctrl multi-select, pause and resume act on the chosen tasks only', async () => {
  await clickRow(page, gids.q2);
  await clickRow(page, gids.q3, ['Control']);
  assert.deepEqual((await rows(page)).filter((r) => r.selected).map((r) => r.gid).sort(), [gids.q2, gids.q3].sort());
  await page.click('[data-action="pause"]');
  await aria2.until(async () => (await status(gids.q2)) === 'paused' && (await status(gids.q3)) === 'paused', 'paused');
  assert.equal(await status(gids.q4), 'waiting');
  await waitFor(async () => (await rows(page)).filter((r) => r.status === '已暂停').length === 2, 'paused in the list');
  // Space toggles: the chosen tasks are paused, so it resumes them.
  await page.keyboard.press('Space');
  await aria2.until(async () => (await status(gids.q2)) === 'waiting' && (await status(gids.q3)) === 'waiting', 'resumed');
});

test('Shift selects a range; queue moves reorder the engine queue', async () => {
  await clickRow(page, gids.q2);
  await clickRow(page, gids.q4, ['Shift']);
  assert.deepEqual((await rows(page)).filter((r) => r.selected).map((r) => r.gid), [gids.q2, gids.q3, gids.q4]);
  assert.deepEqual(await waitingOrder(), [gids.q2, gids.q3, gids.q4, gids.q5]);

  await clickRow(page, gids.q5);
  await page.click('[data-action="top"]');
  await aria2.until(async () => (await waitingOrder())[0] === gids.q5, 'q5 on top');
  await page.click('[data-action="down"]');
  await aria2.until(async () => (await waitingOrder())[1] === gids.q5, 'q5 one down');
  await page.click('[data-action="bottom"]');
  await aria2.until(async () => (await waitingOrder())[3] === gids.q5, 'q5 at the bottom');
  await page.click('[data-action="up"]');
  await aria2.until(async () => (await waitingOrder())[2] === gids.q5, 'q5 one up');
  // Two chosen tasks go to the top together and keep their order.
  await clickRow(page, gids.q3);
  await clickRow(page, gids.q4, ['Control']);
  await page.click('[data-action="top"]');
  await aria2.until(async () => {
    const order = await waitingOrder();
    return order[0] === gids.q3 && order[1] === gids.q4;
  }, 'q3, q4 on top');
});

test('remove asks first, then removes from the engine', async () => {
  await clickRow(page, gids.q5);
  await page.keyboard.press('Delete');
  await page.click('.dialog .btn:not(.btn-primary)'); // cancel
  assert.equal(await status(gids.q5), 'waiting');
  await page.keyboard.press('Delete');
  const text = await query(page, () => document.querySelector('.dialog .confirm-text').textContent);
  assert.match(text, /q5\.bin/);
  await page.click('.dialog .btn-primary');
  // A waiting task leaves no result behind when removed; a started one is kept as "removed".
  await aria2.until(async () => (await status(gids.q5).catch(() => 'gone')) !== 'waiting', 'removed');
  await waitFor(async () => !(await rows(page)).some((r) => r.gid === gids.q5 && r.status !== '已删除'), 'shown as removed');
});

test('retry re-adds a failed task with its URIs and options', async () => {
  await waitFor(async () => (await rows(page)).some((r) => r.gid === gids.bad && r.status === '出错：文件不存在'), 'error shown');
  await clickRow(page, gids.bad);
  await page.click('[data-action="retry"]');
  const retried = await aria2.until(async () => {
    const all = await aria2.allTasks(['gid', 'status', 'files', 'dir']);
    return all.find((t) => t.gid !== gids.bad && t.files[0].uris.some((u) => u.uri.endsWith('/missing.bin')));
  }, 'a new task for the same URI');
  assert.equal(retried.dir, aria2.dir + '/bad', 'options carried over');
  // The page adds the new task first and then removes the old result, so the
  // new task may be seen a moment before the old one is gone.
  await aria2.until(
    () => aria2.call('aria2.tellStatus', gids.bad).then(() => false, (e) => /not found/i.test(e.message)),
    'the old result is gone');
});

test('copy links gives the chosen tasks\' URIs', async () => {
  await clickRow(page, gids.q2);
  await clickRow(page, gids.q3, ['Control']);
  await act(page, 'copyLinks');
  const copied = await waitFor(async () => query(page, () => document.documentElement.getAttribute('data-last-copied')), 'copied');
  assert.deepEqual(copied.split('\n').sort(), [files.url('/q2.bin'), files.url('/q3.bin')].sort());
});

test('pause all, resume all and purge', async () => {
  await act(page, 'pauseAll');
  await aria2.until(async () => (await aria2.call('aria2.tellActive', ['gid'])).length === 0 && (await aria2.call('aria2.tellWaiting', 0, 100, ['status'])).every((t) => t.status === 'paused'), 'all paused');
  await act(page, 'resumeAll');
  await aria2.until(async () => (await aria2.call('aria2.tellWaiting', 0, 100, ['status'])).every((t) => t.status === 'waiting'), 'all resumed');
  await act(page, 'purge');
  await aria2.until(async () => (await aria2.call('aria2.tellStopped', 0, 100, ['gid'])).length === 0, 'results purged');
  await waitFor(async () => !(await rows(page)).some((r) => r.gid === gids.q5), 'purged from the list');
  // Ctrl+A selects every row of the view.
  await page.click('.list-viewport');
  await page.keyboard.press('Control+a');
  const all = await rows(page);
  assert.ok(all.length > 0 && all.every((r) => r.selected));
  await assertClean(assert, page);
});
