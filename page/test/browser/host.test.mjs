// The page with the program around it, played by the test: the page served
// with host values filled in as the program does, its messages caught as the
// navigations the program cancels, answers and events handed to
// larkspanHost.receive. And the same page in a plain browser, without them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { launch, PAGE_FILE, openPage, settingsFor } from '../support/browser.mjs';
import { waitFor, query } from '../support/page.mjs';
import { Aria2 } from '../support/aria2.mjs';
import { FileServer } from '../support/fileServer.mjs';
import { writeHostPage, openHostPage } from '../support/host.mjs';

const KEY = '0123456789abcdef0123456789abcdef';
let browser;
let folder;

const pageWithHost = (values) => writeHostPage(folder, values);
const openWithHost = (url, answer, settings = null) => openHostPage(browser.context, url, { answer, settings });

before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'larkspan-host-'));
  browser = await launch();
});

after(async () => {
  await browser?.close();
  rmSync(folder, { recursive: true, force: true });
});

test('the page says it is ready with the key the program gave it', async () => {
  const { page, messages } = await openWithHost(pageWithHost('key=' + KEY + '&rpc=http%3A%2F%2F127.0.0.1%3A6800%2Fjsonrpc'), () => ({ ok: true, result: null }));
  await waitFor(() => messages.length >= 1, 'the first message');
  assert.deepEqual(messages[0], { key: KEY, id: 1, action: 'ready', args: {} });
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the program\'s newDownload event opens the dialog with the link, or with the torrent\'s files', async () => {
  const { page, messages } = await openWithHost(pageWithHost('key=' + KEY), () => ({ ok: true, result: null }));
  await waitFor(() => messages.some((m) => m.action === 'ready'), 'ready');
  await page.evaluate(`larkspanHost.receive({ event: 'newDownload', data: { uri: 'magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567' } })`);
  await waitFor(() => query(page, () => document.querySelector('textarea.links') && document.querySelector('textarea.links').value), 'the dialog');
  assert.equal(await query(page, () => document.querySelector('textarea.links').value), 'magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567');

  // A two-file torrent, as the program hands a .torrent from the command line.
  const pieces = 'x'.repeat(20);
  const bencoded = 'd4:infod5:filesld6:lengthi3e4:pathl5:a.bineed6:lengthi4e4:pathl5:b.bineee4:name4:pair12:piece lengthi16384e6:pieces20:' + pieces + 'ee';
  const base64 = Buffer.from(bencoded, 'latin1').toString('base64');
  await page.evaluate(`larkspanHost.receive({ event: 'newDownload', data: { torrent: ${JSON.stringify(base64)}, name: 'pair.torrent' } })`);
  await waitFor(() => query(page, () => document.querySelector('.tree-box') && document.querySelector('.tree-box').style.display !== 'none'), 'the file tree');
  const tree = await query(page, () => document.querySelector('.tree-box').textContent);
  assert.match(tree, /a\.bin/);
  assert.match(tree, /b\.bin/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a clipboard link from the program is offered, and the offer can be turned off', async () => {
  const { page, messages } = await openWithHost(pageWithHost('key=' + KEY), () => ({ ok: true, result: null }));
  await waitFor(() => messages.some((m) => m.action === 'ready'), 'ready');
  await page.evaluate(`larkspanHost.receive({ event: 'clipboardLink', data: { uri: 'https://example.org/a.iso' } })`);
  await waitFor(() => query(page, () => !!document.querySelector('.notice-offer')), 'the offer');
  await page.click('.notice-offer button:nth-of-type(2)'); // 不再提示
  await page.evaluate(`larkspanHost.receive({ event: 'clipboardLink', data: { uri: 'https://example.org/b.iso' } })`);
  await page.waitForTimeout(500);
  assert.equal(await query(page, () => document.querySelectorAll('.notice-offer').length), 0, 'turned off');
  await page.evaluate(`localStorage.removeItem('larkspan.clipboardOffers')`);
  await page.close();
});

test('in a plain browser the page knows it has no host and never sends to one', async () => {
  const { page, messages } = await openWithHost(pathToFileURL(PAGE_FILE).href, () => ({ ok: true }));
  await page.waitForTimeout(1500);
  assert.deepEqual(messages, []);
  assert.equal(await query(page, () => typeof window.larkspanHost), 'object');
  await page.close();
});

test('the row menu\'s file items go to the program with the task\'s paths; a plain browser has none', async () => {
  const files = await new FileServer({ '/done.bin': Buffer.alloc(2000, 7) }).start();
  const aria2 = await new Aria2().start();
  try {
    const gid = await aria2.call('aria2.addUri', [files.url('/done.bin')], {});
    await aria2.until(async () => (await aria2.call('aria2.tellStatus', gid, ['status'])).status === 'complete', 'done');
    const path = (await aria2.call('aria2.getFiles', gid))[0].path;
    const { page, messages } = await openWithHost(pageWithHost('key=' + KEY), (m) => {
      if (m.action === 'open') return { ok: false, error: '文件已不存在：' + m.args.path };
      if (m.action === 'trash') return { ok: true, result: { trashed: 2, cancelled: false } };
      return { ok: true, result: null };
    }, settingsFor(aria2));
    await waitFor(() => query(page, (g) => !!document.querySelector('.row[data-gid="' + g + '"]'), gid), 'the row');
    const menu = async () => {
      await page.click(`.row[data-gid="${gid}"] .col-name`, { button: 'right' });
      return query(page, () => Array.prototype.map.call(document.querySelectorAll('.menu [data-action]'), (b) => b.getAttribute('data-action')));
    };
    const items = await menu();
    const at = items.indexOf('copyMagnet');
    assert.deepEqual(items.slice(at + 1, at + 4), ['openFile', 'revealFile', 'trashTask'], items.join(','));

    await page.click('.menu [data-action="openFile"]');
    await waitFor(() => messages.some((m) => m.action === 'open'), 'the open message');
    assert.deepEqual(messages.find((m) => m.action === 'open').args, { path });
    await waitFor(() => query(page, () => document.querySelector('.notices').textContent), 'the refusal shown');
    assert.match(await query(page, () => document.querySelector('.notices').textContent), /文件已不存在/);

    await menu();
    await page.click('.menu [data-action="trashTask"]');
    await waitFor(() => messages.some((m) => m.action === 'trash'), 'the trash message');
    assert.deepEqual(messages.find((m) => m.action === 'trash').args.paths, [path, path + '.aria2']);
    await aria2.until(async () => (await aria2.call('aria2.tellStatus', gid, ['status']).then(() => 'there', () => 'gone')) === 'gone', 'the task removed');
    await page.close();

    const plain = await openPage(browser.context, settingsFor(aria2));
    const other = await aria2.call('aria2.addUri', [files.url('/done.bin?again')], { out: 'again.bin' });
    await waitFor(() => query(plain, (g) => !!document.querySelector('.row[data-gid="' + g + '"]'), other), 'the row');
    await plain.click(`.row[data-gid="${other}"] .col-name`, { button: 'right' });
    const plainItems = await query(plain, () => Array.prototype.map.call(document.querySelectorAll('.menu [data-action]'), (b) => b.getAttribute('data-action')));
    assert.ok(plainItems.indexOf('pause') >= 0 || plainItems.indexOf('resume') >= 0, plainItems.join(','));
    for (const name of ['openFile', 'revealFile', 'trashTask']) assert.equal(plainItems.indexOf(name), -1, name);
    await plain.close();
  } finally {
    await aria2.cleanup();
    await files.stop();
  }
});
