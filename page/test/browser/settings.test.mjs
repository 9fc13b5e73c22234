// Global options editor, quick limits, per-task options of a new download,
// drag and drop of a torrent, and the remembered theme.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Aria2 } from '../support/aria2.mjs';
import { launch, openPage, settingsFor } from '../support/browser.mjs';
import { waitFor, assertClean, query, act } from '../support/page.mjs';

let aria2;
let browser;
let page;

before(async () => {
  aria2 = await new Aria2().start();
  browser = await launch();
  page = await openPage(browser.context, settingsFor(aria2));
  await waitFor(async () => (await query(page, () => document.querySelector('.conn-state').textContent)).startsWith('已连接'), 'connected');
});

after(async () => {
  await page?.close();
  await browser?.close();
  await aria2?.cleanup();
});

const optionInput = (name) => `.option-row:has(.option-name:text-is("${name}")) input, .option-row:has(.option-name:text-is("${name}")) select`;

test('the global options editor validates before sending and applies changes', async () => {
  await act(page, 'global');
  await waitFor(async () => query(page, () => !!document.querySelector('.engine-version')), 'dialog');
  const version = await query(page, () => document.querySelector('.engine-version').textContent);
  assert.match(version, /^aria2 \d+\.\d+/);
  await page.fill(optionInput('max-concurrent-downloads'), 'many');
  await page.click('.dialog .btn-primary');
  const error = await query(page, () => document.querySelector('.option-error:not(:empty)') && document.querySelector('.option-error:not(:empty)').textContent);
  assert.equal(error, '应为整数');
  assert.equal((await aria2.call('aria2.getGlobalOption'))['max-concurrent-downloads'], '3', 'nothing sent');
  await page.fill(optionInput('max-concurrent-downloads'), '7');
  await page.click('.tab:text-is("速度与连接")');
  await page.fill(optionInput('max-overall-upload-limit'), '300K');
  await page.click('.dialog .btn-primary');
  await aria2.until(async () => (await aria2.call('aria2.getGlobalOption'))['max-concurrent-downloads'] === '7', 'applied');
  assert.equal((await aria2.call('aria2.getGlobalOption'))['max-overall-upload-limit'], '307200');
});

test('quick global limits', async () => {
  await page.fill('[data-limit="down"]', '2M');
  await page.fill('[data-limit="up"]', 'abc');
  // Refused at the field as it is typed: the apply button stays off until it is fixed.
  assert.match(await query(page, () => document.querySelector('.sidebar .form-error').textContent), /限速/);
  assert.equal(await query(page, () => document.querySelector('[data-action="limits"]').disabled), true);
  await page.fill('[data-limit="up"]', '0');
  await page.click('[data-action="limits"]');
  await aria2.until(async () => (await aria2.call('aria2.getGlobalOption'))['max-overall-download-limit'] === '2097152', 'download limit set');
});

test('per-task options and pause-metadata reach the engine', async () => {
  await page.keyboard.press('Control+n');
  await page.fill('textarea.links', 'magnet:?xt=urn:btih:0123456789abcdef0123456789abcdef01234567&dn=x');
  await page.fill('[data-option="dir"]', aria2.dir + '/opts');
  await page.fill('[data-option="max-connection-per-server"]', '4');
  await page.fill('[data-option="split"]', '8');
  await page.fill('[data-option="max-download-limit"]', '100K');
  await page.fill('[data-option="referer"]', 'http://example.invalid/ref');
  await page.fill('[data-option="user-agent"]', 'LarkspanTest/1');
  await page.fill('[data-option="header"]', 'X-One: 1\nX-Two: 2');
  await page.fill('[data-option="cookie"]', 'a=b');
  await page.check('.dialog .check input');
  await page.click('.dialog .btn-primary');
  const task = await aria2.until(async () => (await aria2.allTasks(['gid', 'infoHash'])).find((t) => t.infoHash === '0123456789abcdef0123456789abcdef01234567'), 'magnet task');
  const o = await aria2.call('aria2.getOption', task.gid);
  assert.equal(o.dir, aria2.dir + '/opts');
  assert.equal(o['max-connection-per-server'], '4');
  assert.equal(o.split, '8');
  assert.equal(o['max-download-limit'], '102400');
  assert.equal(o.referer, 'http://example.invalid/ref');
  assert.equal(o['user-agent'], 'LarkspanTest/1');
  assert.equal(o['pause-metadata'], 'true');
  assert.match(o.header, /X-One: 1/);
  assert.match(o.header, /Cookie: a=b/);
});

test('bad links and a broken torrent are refused with a message, nothing added', async () => {
  const before = (await aria2.allTasks(['gid'])).length;
  await page.click('[data-action="new"]');
  await page.fill('textarea.links', 'javascript:alert(1)');
  await page.click('.dialog .btn-primary');
  assert.match(await query(page, () => document.querySelector('.dialog .form-error').textContent), /无法识别的链接/);
  await page.fill('textarea.links', '');
  await page.setInputFiles('.dialog input[type="file"]', { name: 'broken.torrent', mimeType: 'application/x-bittorrent', buffer: Buffer.from('d4:infoi1') });
  await waitFor(async () => (await query(page, () => document.querySelector('.dialog .form-error').textContent)).includes('不是有效的种子文件'), 'torrent refused');
  await page.keyboard.press('Escape');
  assert.equal((await aria2.allTasks(['gid'])).length, before);
});

test('a torrent dropped on the page opens the new-download dialog with its files', async () => {
  // d4:infod6:lengthi3e4:name7:dropped12:piece lengthi16384e6:pieces20:<20 bytes>ee
  const torrent = 'd4:infod6:lengthi3e4:name7:dropped12:piece lengthi16384e6:pieces20:' + 'a'.repeat(20) + 'ee';
  await page.evaluate((text) => {
    const dt = new DataTransfer();
    dt.items.add(new File([text], 'dropped.torrent'));
    for (const type of ['dragenter', 'dragover', 'drop']) document.body.dispatchEvent(new DragEvent(type, { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, torrent);
  await waitFor(async () => (await query(page, () => document.querySelector('.dialog .tree-title') && document.querySelector('.dialog .tree-title').textContent)) === 'dropped：已选 1 / 1 个文件', 'dropped torrent listed');
  await page.keyboard.press('Escape');
});

test('the theme switch is remembered', async () => {
  assert.equal(await query(page, () => document.documentElement.getAttribute('data-theme')), 'light');
  await act(page, 'theme');
  assert.equal(await query(page, () => document.documentElement.getAttribute('data-theme')), 'dark');
  await page.reload();
  await waitFor(async () => (await query(page, () => document.documentElement.getAttribute('data-theme'))) === 'dark', 'dark after reload');
  await assertClean(assert, page);
});
