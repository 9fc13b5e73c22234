// From file://: connecting over both transports, adding a URL download through
// the dialog, watching it progress and complete; hostile names stay text.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Aria2, freePort } from '../support/aria2.mjs';
import { FileServer } from '../support/fileServer.mjs';
import { launch, openPage, settingsFor } from '../support/browser.mjs';
import { rows, waitFor, rowByName, assertClean, query, act } from '../support/page.mjs';

const HOSTILE = '<img src=x onerror=alert(1)>.bin';
let aria2;
let files;
let browser;

before(async () => {
  files = await new FileServer({ '/slow.bin': Buffer.alloc(1_500_000, 7), '/small.bin': Buffer.alloc(100_000, 1) }, 400_000).start();
  aria2 = await new Aria2().start();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await aria2?.cleanup();
  await files?.stop();
});

for (const transport of ['http', 'websocket']) {
  test(`${transport}: adds a URL through the dialog, shows it progressing and completed`, async () => {
    const page = await openPage(browser.context, settingsFor(aria2, transport));
    try {
      const label = transport === 'http' ? 'HTTP' : 'WebSocket';
      await waitFor(async () => (await query(page, () => document.querySelector('.conn-state').textContent)) === '已连接 · ' + label, 'connected');
      const name = transport + '-' + HOSTILE;
      await page.click('[data-action="new"]');
      await page.fill('textarea.links', files.url('/slow.bin'));
      await page.fill('[data-option="out"]', name);
      await page.click('.dialog .btn-primary');
      await waitFor(async () => (await query(page, () => document.querySelector('.overlay') === null)), 'dialog closed');
      // Progress shows while the slow server sends.
      const moving = await waitFor(async () => {
        const r = await rowByName(page, name);
        return r && r.status === '下载中' && parseFloat(r.percent) > 0 && parseFloat(r.percent) < 100 && r;
      }, 'visible progress');
      assert.match(moving.down, /\/s$/);
      await waitFor(async () => {
        const r = await rowByName(page, name);
        return r && r.status === '已完成' && r.percent === '100%';
      }, 'completed in the list', 30000);
      const engine = await aria2.call('aria2.tellStatus', moving.gid, ['status', 'files']);
      assert.equal(engine.status, 'complete');
      assert.ok(engine.files[0].path.endsWith('/' + name), 'the engine got the file name option');
      // The name is shown as text, nothing parsed as markup.
      const imgs = await query(page, () => document.querySelectorAll('img, svg, script:not(:first-of-type)').length);
      assert.equal(imgs, 0);
      if (transport === 'websocket') {
        // The completion notification arrives over the socket.
        await waitFor(async () => (await query(page, () => document.querySelector('.notices').textContent)).includes('下载完成：' + name), 'completion notice');
      }
      await assertClean(assert, page);
    } finally {
      await page.close();
    }
  });
}

test('connection settings entered in the dialog are used and remembered', async () => {
  // Start from an address where nothing listens (the default port may be taken on a shared machine).
  const nowhere = { profiles: [{ name: 'x', url: 'http://127.0.0.1:' + (await freePort()) + '/jsonrpc', secret: '', transport: 'http', interval: 0.5 }], current: 0, theme: 'light' };
  const page = await openPage(browser.context, nowhere);
  try {
    await waitFor(async () => (await query(page, () => document.querySelector('.problem').style.display !== 'none')), 'problem shown');
    await act(page, 'connection');
    await page.fill('.dialog input[type="text"].wide', aria2.url);
    await page.fill('.dialog input[type="password"]', aria2.secret);
    await page.check('.dialog input[type="radio"] >> nth=1');
    await page.click('.dialog .btn-primary');
    await waitFor(async () => (await query(page, () => document.querySelector('.conn-state').textContent)) === '已连接 · WebSocket', 'connected by WebSocket');
    await waitFor(async () => (await rows(page)).length > 0, 'tasks listed');
    const stored = JSON.parse(await query(page, () => localStorage.getItem('larkspan.settings')));
    assert.equal(stored.profiles[0].url, aria2.url);
    assert.equal(stored.profiles[0].transport, 'websocket');
    assert.equal(stored.profiles[0].secret, '', 'the secret is not written to localStorage unless asked');
    await page.reload();
    await waitFor(async () => (await query(page, () => document.querySelector('.conn-state').textContent)) === '已连接 · WebSocket', 'reconnected after reload');
    await assertClean(assert, page);
  } finally {
    await page.close();
  }
});

test('a .meta4 file from the picker is sent to the engine as a metalink', async () => {
  const page = await openPage(browser.context, settingsFor(aria2));
  try {
    await waitFor(async () => (await query(page, () => document.querySelector('.conn-state').textContent)).startsWith('已连接'), 'connected');
    const meta4 = '<?xml version="1.0" encoding="UTF-8"?>\n<metalink xmlns="urn:ietf:params:xml:ns:metalink">' +
      '<file name="from-metalink.bin"><size>100000</size><url>' + files.url('/small.bin') + '</url></file></metalink>';
    await page.click('[data-action="new"]');
    await page.setInputFiles('.dialog input[type="file"]', { name: 'list.meta4', mimeType: 'application/metalink4+xml', buffer: Buffer.from(meta4) });
    await waitFor(async () => query(page, () => !!document.querySelector('.dialog .chosen-file')), 'file listed');
    await page.click('.dialog .btn-primary');
    await aria2.until(async () => (await aria2.allTasks(['status', 'files'])).some((t) => t.status === 'complete' && t.files[0].path.endsWith('/from-metalink.bin')), 'metalink download complete');
    await waitFor(async () => (await rowByName(page, 'from-metalink.bin'))?.status === '已完成', 'shown complete');
    await assertClean(assert, page);
  } finally {
    await page.close();
  }
});
