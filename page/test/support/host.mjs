// The program around the page, played by a test: the built page with its
// 512-byte host-values placeholder filled the program's way, and a page opened
// so that its messages (the navigations to larkspan: the program cancels) are
// recorded and answered through larkspanHost.receive.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { PAGE_FILE, OLD_ENGINE_SCRIPT } from './browser.mjs';

const MARKER = '@@larkspan-host@@';

/** The built page, its placeholder holding `values`, written into `folder` as `name`; its file URL. */
export function writeHostPage(folder, values, name = 'index.html') {
  const html = readFileSync(PAGE_FILE, 'utf8');
  const at = html.indexOf(MARKER);
  assert.ok(at > 0, 'the built page carries the placeholder');
  assert.equal(html.slice(at, at + 513), MARKER + ' '.repeat(512 - MARKER.length) + '"', 'a run of 512 bytes');
  const file = join(folder, name);
  writeFileSync(file, html.slice(0, at) + values.padEnd(512, ' ') + html.slice(at + 512));
  return pathToFileURL(file).href;
}

const success = () => ({ ok: true, result: null });

/**
 * Opens `url` in `context` with the program's side of the bridge: every
 * message is recorded and answered with `answer(message)` (no answer when it
 * gives none). `settings` are stored first; `clearStorage` starts from none.
 */
export async function openHostPage(context, url, { answer = success, settings = null, clearStorage = false } = {}) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  await page.addInitScript(OLD_ENGINE_SCRIPT);
  if (clearStorage) await page.addInitScript(() => localStorage.clear());
  if (settings) await page.addInitScript((s) => localStorage.setItem('larkspan.settings', s), JSON.stringify(settings));
  const session = await context.newCDPSession(page);
  const messages = [];
  await session.send('Page.enable');
  session.on('Page.frameRequestedNavigation', async (e) => {
    if (!e.url.startsWith('larkspan:')) return;
    const message = JSON.parse(decodeURIComponent(e.url.slice('larkspan:'.length)));
    messages.push(message);
    const reply = answer(message);
    // The page may be closed by then: the test has what it needs.
    if (reply) await page.evaluate(`larkspanHost.receive(${JSON.stringify(Object.assign({ reply: message.id }, reply))})`).catch(() => undefined);
  });
  await page.goto(url);
  return { page, messages };
}
