// The page inside the program, with the program played by the test (host
// values in the page, messages caught as cancelled navigations, events through
// larkspanHost.receive), against real aria2c engines: the default connection
// takes the program's engine address and secret; an engine without a secret
// is offered a restart, which saves the session, tells the program and shuts
// the engine down; an engine that keeps stopping is named with its log.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, PAGE_URL, OLD_ENGINE_SCRIPT } from '../support/browser.mjs';
import { Aria2, freePort } from '../support/aria2.mjs';
import { waitFor, query } from '../support/page.mjs';
import { writeHostPage, openHostPage } from '../support/host.mjs';

const KEY = 'fedcba9876543210fedcba9876543210';
const SECRET = 'Program0Made0This0Secret0For0The0Engine';
let browser;
let folder;

// Each page its own file: a test may open several.
const pageWithHost = (values) => writeHostPage(folder, values, 'index-' + Math.random().toString(36).slice(2) + '.html');
const open = (url) => openHostPage(browser.context, url, { clearStorage: true });

const hostValues = (port, secret) => 'key=' + KEY + '&secret=' + encodeURIComponent(secret) + '&rpc=' + encodeURIComponent('http://127.0.0.1:' + port + '/jsonrpc');
const connected = (page) => query(page, () => document.querySelector('.conn-state').textContent.indexOf('已连接') === 0);
const banner = (page) => query(page, () => {
  const b = document.querySelector('.engine-banner');
  return b && b.style.display !== 'none' ? { kind: b.getAttribute('data-kind'), text: b.textContent } : null;
});
const warning = (page) => query(page, () => {
  const w = document.querySelector('.warning');
  return w.style.display !== 'none' ? w.textContent : '';
});
const notices = (page) => query(page, () => document.querySelector('.notices').textContent);

before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'larkspan-engine-guard-'));
  browser = await launch();
});

after(async () => {
  await browser?.close();
  rmSync(folder, { recursive: true, force: true });
});

test('inside the program the default connection uses the engine the program named, with its secret, and stores neither', async () => {
  const aria2 = await new Aria2({ secret: SECRET }).start();
  try {
    const { page } = await open(pageWithHost(hostValues(aria2.port, SECRET)));
    await waitFor(() => connected(page), 'the page to connect with no typing');
    await page.waitForTimeout(2500); // the probe without the secret has had its slow refusal
    assert.equal(await warning(page), '');
    assert.equal(await banner(page), null);
    const stored = await page.evaluate('JSON.stringify(localStorage) + JSON.stringify(sessionStorage)');
    assert.equal(stored.indexOf(SECRET), -1, 'the secret was stored: ' + stored);
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    await aria2.cleanup();
  }
});

test('an engine without a secret is offered a restart: session saved, program told, engine shut down, then reconnected', async () => {
  const port = await freePort();
  const sessionFile = join(folder, 'restart.session');
  const old = await new Aria2({ secret: '', port, extra: ['--save-session=' + sessionFile] }).start();
  const newer = new Aria2({ secret: SECRET, port });
  try {
    const gid = await old.call('aria2.addUri', ['http://127.0.0.1:9/kept.bin'], { pause: 'true' });
    const { page, messages } = await open(pageWithHost(hostValues(port, SECRET)));
    await waitFor(() => connected(page), 'the page to connect');
    const offer = await waitFor(() => banner(page), 'the offer to restart');
    assert.equal(offer.kind, 'offer');
    assert.match(offer.text, /未使用密钥/);
    assert.equal(await warning(page), '', 'the offer replaces the plain warning');

    await page.click('[data-action="engine-restart"]');
    await waitFor(() => old.proc === null || old.proc.exitCode !== null, 'the old engine to stop', 20000);
    assert.ok(messages.some((m) => m.action === 'engineRestart' && m.key === KEY), 'the program was not told: ' + JSON.stringify(messages));
    // The program starts it again with the secret from the conf; here the test does.
    await newer.start();
    await page.evaluate(`larkspanHost.receive({ event: 'engineState', data: { state: 'restarting', log: '' } })`);
    await waitFor(async () => (await notices(page)).indexOf('受密钥保护') >= 0, 'the page to say the engine is back');
    await waitFor(() => connected(page), 'the page to reconnect with the secret');
    assert.equal(await banner(page), null);
    assert.deepEqual(page.errors, []);
    await page.close();
    // Saved before the shutdown: the session holds the task.
    assert.ok(readFileSync(sessionFile, 'utf8').indexOf('gid=' + gid) >= 0, 'the session was not saved');
  } finally {
    await old.cleanup();
    await newer.cleanup();
  }
});

test('an engine that keeps stopping is named with its log, and the message goes when the engine answers again', async () => {
  const port = await freePort();
  const { page } = await open(pageWithHost(hostValues(port, SECRET)));
  await waitFor(() => messagesReady(page), 'the page to load');
  await page.evaluate(`larkspanHost.receive({ event: 'engineState', data: { state: 'stopped-repeatedly', log: 'C:\\\\Larkspan\\\\aria2c.log' } })`);
  const shown = await waitFor(() => banner(page), 'the message');
  assert.equal(shown.kind, 'stopped');
  assert.match(shown.text, /反复停止/);
  assert.ok(shown.text.indexOf('C:\\Larkspan\\aria2c.log') >= 0, shown.text);
  const aria2 = await new Aria2({ secret: SECRET, port }).start();
  try {
    await waitFor(() => connected(page), 'the page to connect');
    await waitFor(async () => (await banner(page)) === null, 'the message to go');
    await page.close();
  } finally {
    await aria2.cleanup();
  }
});

test('in a plain browser an engine without a secret gets today\'s warning and no restart offer', async () => {
  const aria2 = await new Aria2({ secret: '' }).start();
  try {
    const page = await browser.context.newPage();
    await page.addInitScript(OLD_ENGINE_SCRIPT);
    await page.addInitScript((url) => {
      localStorage.setItem('larkspan.settings', JSON.stringify({ profiles: [{ name: 't', url, secret: '', transport: 'http', interval: 0.5, rememberSecret: false }], current: 0, theme: 'light' }));
    }, aria2.url);
    await page.goto(PAGE_URL);
    await waitFor(() => connected(page), 'the page to connect');
    await waitFor(async () => (await warning(page)).indexOf('未设置密钥') >= 0, 'the warning');
    assert.equal(await banner(page), null);
    await page.close();
  } finally {
    await aria2.cleanup();
  }
});

function messagesReady(page) {
  return query(page, () => typeof window.larkspanHost === 'object');
}
