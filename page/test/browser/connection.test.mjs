// What the page says when it cannot work: wrong secret, no engine, an engine
// without a secret; and that it comes back by itself when the engine restarts.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Aria2, freePort } from '../support/aria2.mjs';
import { launch, openPage, settingsFor } from '../support/browser.mjs';
import { waitFor, problemText, assertClean, query } from '../support/page.mjs';

let browser;
const engines = [];

before(async () => {
  browser = await launch();
});

after(async () => {
  await browser?.close();
  for (const e of engines) await e.cleanup();
});

async function engine(options) {
  const e = await new Aria2(options).start();
  engines.push(e);
  return e;
}

const connState = (page) => query(page, () => document.querySelector('.conn-state').textContent);

test('a wrong secret says so, and the page does not retry it in a loop', async () => {
  const aria2 = await engine();
  const page = await openPage(browser.context, settingsFor(aria2, 'http', 'not-the-secret'));
  try {
    let calls = 0;
    page.on('request', () => calls++);
    const text = await waitFor(async () => {
      const t = await problemText(page);
      return t.includes('Unauthorized') && t;
    }, 'unauthorized message', 15000);
    assert.match(text, /密钥错误/);
    const seen = calls;
    await page.waitForTimeout(4000);
    assert.ok(calls - seen <= 1, 'no retry loop: ' + (calls - seen) + ' more requests');
    assert.equal(await connState(page), '未连接');
    await assertClean(assert, page);
  } finally {
    await page.close();
  }
});

test('an unreachable engine is explained; reconnection after the engine restarts', async () => {
  for (const transport of ['http', 'websocket']) {
    const port = await freePort();
    const aria2 = await engine({ port });
    const page = await openPage(browser.context, settingsFor(aria2, transport));
    try {
      await waitFor(async () => (await connState(page)).startsWith('已连接'), transport + ' connected');
      await aria2.stop();
      const text = await waitFor(async () => {
        const t = await problemText(page);
        return t.includes('无法连接到下载引擎') && t;
      }, transport + ' unreachable message', 15000);
      assert.ok(text.includes(aria2.url), 'names the address');
      await aria2.start(); // same port
      await waitFor(async () => (await connState(page)).startsWith('已连接') && (await problemText(page)) === '', transport + ' reconnected', 20000);
      await assertClean(assert, page);
    } finally {
      await page.close();
    }
  }
});

test('an engine without a secret gets a persistent warning; one with a secret does not', async () => {
  const open = await engine({ secret: '' });
  const page = await openPage(browser.context, settingsFor(open, 'http', ''));
  try {
    const warning = await waitFor(async () => query(page, () => {
      const w = document.querySelector('.warning');
      return w.style.display !== 'none' && w.textContent;
    }), 'warning');
    assert.match(warning, /任何网页都能控制/);
  } finally {
    await page.close();
  }
  const secured = await engine();
  const page2 = await openPage(browser.context, settingsFor(secured));
  try {
    await waitFor(async () => (await connState(page2)).startsWith('已连接'), 'connected');
    await page2.waitForTimeout(3000); // the refused probe takes the engine's deliberate delay
    assert.equal(await query(page2, () => document.querySelector('.warning').style.display), 'none');
    await assertClean(assert, page2);
  } finally {
    await page2.close();
  }
});

test('a request over the engine\'s size limit is reported as too large', async () => {
  const aria2 = await engine({ extra: ['--rpc-max-request-size=16K'] });
  const page = await openPage(browser.context, settingsFor(aria2));
  try {
    await waitFor(async () => (await connState(page)).startsWith('已连接'), 'connected');
    const pieces = 'x'.repeat(20 * 2000); // 2,000 pieces: a 40 KB torrent
    const torrent = 'd4:infod6:lengthi' + 16384 * 2000 + 'e4:name3:big12:piece lengthi16384e6:pieces' + pieces.length + ':' + pieces + 'ee';
    await page.click('[data-action="new"]');
    await page.setInputFiles('.dialog input[type="file"]', { name: 'big.torrent', mimeType: 'application/x-bittorrent', buffer: Buffer.from(torrent) });
    await waitFor(async () => query(page, () => !!document.querySelector('.dialog .chosen-file')), 'torrent read');
    await page.click('.dialog .btn-primary');
    const text = await waitFor(async () => query(page, () => document.querySelector('.dialog .form-error').textContent), 'error text', 15000);
    assert.match(text, /请求过大/);
    assert.equal((await aria2.allTasks(['gid'])).length, 0);
    await page.keyboard.press('Escape');
    await waitFor(async () => (await connState(page)).startsWith('已连接'), 'still connected');
    await assertClean(assert, page);
  } finally {
    await page.close();
  }
});
