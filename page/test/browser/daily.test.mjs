// The page at the program's own client size (825 × 500) against a real aria2c
// holding a paused, a waiting, a failed (connection refused) and a finished
// task: what a user meets in the first minutes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Aria2, freePort } from '../support/aria2.mjs';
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

const notices = () => query(page, () => Array.prototype.map.call(document.querySelectorAll('.notice'), (n) => n.textContent));

before(async () => {
  files = await new FileServer({ '/slow.bin': Buffer.alloc(8_000_000, 1), '/small.bin': Buffer.alloc(1000, 2), '/later.bin': Buffer.alloc(300_000, 3) }, 100_000).start();
  aria2 = await new Aria2({ extra: ['--max-concurrent-downloads=1'] }).start();
  const refused = await freePort(); // nothing listens there
  gids.failed = await aria2.call('aria2.addUri', ['http://127.0.0.1:' + refused + '/refused.bin'], { 'max-tries': '1' });
  await aria2.until(async () => (await status(gids.failed)) === 'error', 'failed task');
  gids.done = await aria2.call('aria2.addUri', [files.url('/small.bin')], {});
  await aria2.until(async () => (await status(gids.done)) === 'complete', 'finished task');
  gids.running = await aria2.call('aria2.addUri', [files.url('/slow.bin')], {});
  gids.waiting = await aria2.call('aria2.addUri', [files.url('/slow.bin?w')], { out: 'waiting.bin' });
  gids.paused = await aria2.call('aria2.addUri', [files.url('/slow.bin?p')], { out: 'paused.bin', pause: 'true' });
  browser = await launch();
  page = await openPage(browser.context, settingsFor(aria2));
  await page.setViewportSize({ width: 825, height: 500 });
  await waitFor(async () => (await rows(page)).filter((r) => r.name).length === 5, 'five named rows');
});

after(async () => {
  await page?.close();
  await browser?.close();
  await aria2?.cleanup();
  await files?.stop();
});

test('every row shows its status on screen, and the failure is explained in Chinese', async () => {
  const shown = await waitFor(async () => {
    const r = await query(page, () => Array.prototype.filter.call(document.querySelectorAll('.row'), (row) => row.style.display !== 'none').map((row) => {
      const cell = row.querySelector('.col-status').getBoundingClientRect();
      return { gid: row.getAttribute('data-gid'), text: row.querySelector('.col-status').textContent, title: row.querySelector('.col-status').title, left: cell.left, right: cell.right, width: window.innerWidth };
    }));
    return r.length === 5 && r.every((x) => x.text) && r;
  }, 'statuses');
  for (const r of shown) assert.ok(r.left >= 0 && r.right <= r.width && r.right - r.left > 40, 'status of ' + r.gid + ' inside the window: ' + JSON.stringify(r));
  const byGid = {};
  for (const r of shown) byGid[r.gid] = r;
  assert.equal(byGid[gids.paused].text, '已暂停');
  assert.equal(byGid[gids.waiting].text, '等待中');
  assert.equal(byGid[gids.done].text, '已完成');
  assert.equal(byGid[gids.failed].text, '出错：连接被拒绝');
  assert.match(byGid[gids.failed].title, /服务器拒绝了连接[\s\S]*原始信息：.*Connection refused/i, 'the engine\'s own words are kept');
  // Nothing scrolls sideways; the tool bar keeps one row.
  const layout = await query(page, () => ({
    list: document.querySelector('.task-list').scrollWidth <= document.querySelector('.task-list').clientWidth,
    page: document.documentElement.scrollWidth <= window.innerWidth,
    toolbar: document.querySelector('.toolbar').offsetHeight,
    button: document.querySelector('.toolbar [data-action="new"]').offsetHeight,
  }));
  assert.ok(layout.list && layout.page, 'no sideways scrolling');
  assert.ok(layout.toolbar < layout.button * 2, 'tool bar in one row: ' + JSON.stringify(layout));
  // The details of the failed task say it in Chinese and keep the original text.
  await clickRow(page, gids.failed);
  await page.dblclick(`.row[data-gid="${gids.failed}"] .col-name`);
  const error = await waitFor(async () => query(page, () => document.querySelector('[data-field="error"]').textContent), 'error in details');
  assert.match(error, /^连接被拒绝：[\s\S]*原始信息：/);
  await page.click('.details .btn-icon');
});

test('buttons are greyed when they would do nothing', async () => {
  const disabled = () => query(page, () => {
    const out = {};
    for (const b of document.querySelectorAll('.toolbar [data-action]')) out[b.getAttribute('data-action')] = b.disabled;
    return out;
  });
  await clickRow(page, gids.paused);
  let d = await disabled();
  assert.deepEqual([d.pause, d.resume, d.remove, d.retry, d.top, d.new], [true, false, false, true, false, false]);
  await clickRow(page, gids.failed);
  d = await disabled();
  assert.deepEqual([d.pause, d.resume, d.retry, d.top], [true, true, false, true]);
});

test('the arrow keys move the selection, Shift extends it, and the row stays in view', async () => {
  const order = (await rows(page)).map((r) => r.gid);
  await clickRow(page, order[1]);
  await page.keyboard.press('ArrowDown');
  assert.deepEqual((await rows(page)).filter((r) => r.selected).map((r) => r.gid), [order[2]]);
  await page.keyboard.press('Shift+ArrowDown');
  assert.deepEqual((await rows(page)).filter((r) => r.selected).map((r) => r.gid), [order[2], order[3]]);
  await page.keyboard.press('Shift+ArrowUp');
  await page.keyboard.press('Shift+ArrowUp');
  assert.deepEqual((await rows(page)).filter((r) => r.selected).map((r) => r.gid), [order[1], order[2]]);
  await page.keyboard.press('End');
  assert.deepEqual((await rows(page)).filter((r) => r.selected).map((r) => r.gid), [order[order.length - 1]]);
  await page.keyboard.press('Home');
  assert.deepEqual((await rows(page)).filter((r) => r.selected).map((r) => r.gid), [order[0]]);
  // Shift+F10 opens the row menu from the keyboard; Escape closes it.
  await page.keyboard.press('Shift+F10');
  assert.equal(await query(page, () => !!document.querySelector('.row-menu [data-action="details"]')), true);
  await page.keyboard.press('Escape');
  assert.equal(await query(page, () => document.querySelector('.menu')), null);
});

test('the row menu pauses and removes, acting on the engine', async () => {
  await page.click(`.row[data-gid="${gids.waiting}"] .col-name`, { button: 'right' });
  const items = await query(page, () => Array.prototype.map.call(document.querySelectorAll('.menu [data-action]'), (b) => b.getAttribute('data-action') + (b.disabled ? '-' : '+')));
  assert.ok(items.includes('pause+') && items.includes('resume-') && items.includes('remove+') && items.includes('top+'), items.join());
  await page.click('.menu [data-action="pause"]');
  await aria2.until(async () => (await status(gids.waiting)) === 'paused', 'paused by the menu');
  assert.equal(await query(page, () => document.querySelector('.menu')), null, 'the menu closed');
  await page.click(`.row[data-gid="${gids.waiting}"] .col-name`, { button: 'right' });
  await page.click('.menu [data-action="remove"]');
  await page.click('.dialog .btn-primary');
  await aria2.until(async () => (await status(gids.waiting).catch(() => 'gone')) !== 'paused', 'removed by the menu');
  await waitFor(async () => !(await rows(page)).some((r) => r.gid === gids.waiting && r.status === '已暂停'), 'gone from the list');
});

test('a limit of 2000000G is refused at the field, with nothing sent; 1.5M is taken', async () => {
  const before = (await aria2.call('aria2.getGlobalOption'))['max-overall-download-limit'];
  await page.fill('[data-limit="down"]', '2000000G');
  const state = await query(page, () => ({
    error: document.querySelector('.sidebar .form-error').textContent,
    invalid: document.querySelector('[data-limit="down"]').classList.contains('invalid'),
    off: document.querySelector('[data-action="limits"]').disabled,
  }));
  assert.match(state.error, /下载限速应在 0 到 1000G 之间/);
  assert.ok(state.invalid && state.off);
  await page.press('[data-limit="down"]', 'Enter');
  assert.equal((await aria2.call('aria2.getGlobalOption'))['max-overall-download-limit'], before, 'nothing sent');
  for (const [text, ok] of [['abc', false], ['0', true], ['500K', true], ['2M', true], ['1.5M', true]]) {
    await page.fill('[data-limit="down"]', text);
    assert.equal(await query(page, () => document.querySelector('[data-action="limits"]').disabled), !ok, text);
  }
  await page.click('[data-action="limits"]');
  await aria2.until(async () => (await aria2.call('aria2.getGlobalOption'))['max-overall-download-limit'] === String(1.5 * 1048576), '1.5M applied');
});

test('a running task\'s options change with aria2.changeOption, checked at the field', async () => {
  await clickRow(page, gids.running);
  await act(page, 'taskOptions');
  await waitFor(async () => query(page, () => !!document.querySelector('.dialog [data-option="max-download-limit"]')), 'task options');
  await page.fill('.dialog [data-option="max-download-limit"]', '2000000G');
  assert.match(await query(page, () => document.querySelector('[data-error-for="max-download-limit"]').textContent), /应在/);
  await page.fill('.dialog [data-option="max-connection-per-server"]', '99');
  assert.match(await query(page, () => document.querySelector('[data-error-for="max-connection-per-server"]').textContent), /1 到 16/);
  await page.click('.dialog .btn-primary');
  assert.equal((await aria2.call('aria2.getOption', gids.running))['max-download-limit'], '0', 'nothing sent');
  await page.fill('.dialog [data-option="max-download-limit"]', '2M');
  await page.fill('.dialog [data-option="max-connection-per-server"]', '3');
  await page.click('.dialog .btn-primary');
  await aria2.until(async () => (await aria2.call('aria2.getOption', gids.running))['max-download-limit'] === '2097152', 'limit changed');
  assert.equal((await aria2.call('aria2.getOption', gids.running))['max-connection-per-server'], '3');
});

test('a finished download gives a notice over HTTP polling exactly once, not again after a reload', async () => {
  const gid = await aria2.call('aria2.addUri', [files.url('/later.bin')], {});
  await aria2.call('aria2.changePosition', gid, 0, 'POS_SET');
  await aria2.call('aria2.pause', gids.running);
  await aria2.until(async () => (await status(gid)) === 'complete', 'the new task finished');
  const told = await waitFor(async () => {
    const list = (await notices()).filter((n) => n === '下载完成：later.bin');
    return list.length > 0 && list;
  }, 'a notice');
  await new Promise((r) => setTimeout(r, 2000)); // several refreshes later
  assert.deepEqual((await notices()).filter((n) => n.includes('later.bin')), told, 'told once');
  assert.equal(told.length, 1);
  await page.reload();
  await waitFor(async () => (await rows(page)).some((r) => r.gid === gid && r.status === '已完成'), 'seen again after the reload');
  await new Promise((r) => setTimeout(r, 1500));
  assert.deepEqual((await notices()).filter((n) => n.includes('later.bin')), [], 'not told again');
});

test('view, sort, search, columns and the pane height survive a reload; the secret is not stored with them', async () => {
  await page.click('.view-button[data-view="waiting"]');
  await page.click('.list-header .col-size');
  await page.click('.list-header .col-name', { button: 'right' });
  await page.click('.menu [data-action="column-progress"]');
  // Drag the status column's right edge 30 px wider.
  const grip = await page.locator('.list-header .col-status .col-grip').boundingBox();
  await page.mouse.move(grip.x + 2, grip.y + 5);
  await page.mouse.down();
  await page.mouse.move(grip.x + 32, grip.y + 5, { steps: 3 });
  await page.mouse.up();
  await page.fill('.search', 'paus');
  await waitFor(async () => (await rows(page)).length === 1, 'one row found');
  await clickRow(page, gids.paused);
  await page.keyboard.press('Enter');
  await waitFor(async () => query(page, () => document.querySelector('.details').style.display !== 'none'), 'details open');
  const bar = await page.locator('.splitter').boundingBox();
  await page.mouse.move(bar.x + 50, bar.y + 2);
  await page.mouse.down();
  await page.mouse.move(bar.x + 50, bar.y - 60, { steps: 4 });
  await page.mouse.up();
  const state = () => query(page, () => ({
    view: document.querySelector('.view-button.active').getAttribute('data-view'),
    sorted: document.querySelector('.list-header .sorted').className,
    search: document.querySelector('.search').value,
    progressShown: document.querySelector('.list-header .col-progress').style.display !== 'none',
    statusWidth: document.querySelector('.list-header .col-status').style.width,
    pane: document.querySelector('.details').style.height,
  }));
  const before = await state();
  assert.equal(before.view, 'waiting');
  assert.match(before.sorted, /col-size/);
  assert.equal(before.progressShown, false);
  assert.equal(before.statusWidth, '150px');
  assert.match(before.pane, /^\d+px$/);
  await page.reload();
  await waitFor(async () => (await rows(page)).length === 1, 'list after reload');
  const after = await state();
  assert.deepEqual(after, before);
  const stored = await query(page, () => localStorage.getItem('larkspan.view'));
  assert.ok(!stored.includes(aria2.secret), 'no secret among the view settings');
  // Back to the defaults for the page's later use.
  await page.click('.list-header .col-name', { button: 'right' });
  await page.click('.menu [data-action="columns-default"]');
  await page.fill('.search', '');
  await page.click('.view-button[data-view="all"]');
  await assertClean(assert, page);
});

test('an engine that stops answering: what to do, and the rows greyed as last seen', async () => {
  await aria2.stop();
  const problem = await waitFor(async () => query(page, () => {
    const p = document.querySelector('.problem');
    return p.style.display !== 'none' && p.textContent;
  }), 'problem shown', 15000);
  assert.match(problem, /aria2c\.exe 与 Larkspan\.exe 在同一个文件夹/);
  assert.match(problem, /连接设置/);
  assert.equal(await query(page, () => document.querySelector('.task-list').classList.contains('stale')), true);
  assert.equal(await query(page, () => document.querySelector('.global-down').textContent), '↓ -');
});
