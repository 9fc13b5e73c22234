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
