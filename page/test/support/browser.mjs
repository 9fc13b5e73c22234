// Debian's Chromium through playwright-core, with the page loaded from file://
// and the APIs the product's older engine lacks deleted before any script runs.
import { chromium } from 'playwright-core';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const PAGE_FILE = join(here, '..', '..', 'dist', 'index.html');
export const PAGE_URL = pathToFileURL(PAGE_FILE).href;

const FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run', '--disable-sync'];

// Everything here appeared after Chromium 49: a use of any of them fails the page as it would in the product.
export const OLD_ENGINE_SCRIPT = `(() => {
  const drop = (o, k) => { try { delete o[k]; } catch (e) {} };
  drop(Object, 'entries'); drop(Object, 'values'); drop(Object, 'fromEntries');
  drop(NodeList.prototype, 'forEach');
  drop(String.prototype, 'padStart'); drop(String.prototype, 'padEnd'); drop(String.prototype, 'trimStart'); drop(String.prototype, 'trimEnd');
  drop(String.prototype, 'replaceAll'); drop(String.prototype, 'matchAll');
  drop(Promise.prototype, 'finally'); drop(Promise, 'allSettled'); drop(Promise, 'any');
  drop(Element.prototype, 'append'); drop(Element.prototype, 'prepend');
  drop(Element.prototype, 'replaceWith'); drop(Element.prototype, 'before'); drop(Element.prototype, 'after');
  drop(Element.prototype, 'toggleAttribute');
  drop(Array.prototype, 'flat'); drop(Array.prototype, 'flatMap'); drop(Array.prototype, 'at');
  drop(String.prototype, 'at'); drop(Object, 'hasOwn'); drop(window, 'AbortController'); drop(window, 'queueMicrotask');
  drop(window, 'structuredClone'); drop(window, 'ResizeObserver'); drop(window, 'IntersectionObserver');
  drop(Blob.prototype, 'arrayBuffer'); drop(Blob.prototype, 'text');
  window.__alerts = [];
  window.alert = (m) => { window.__alerts.push(String(m)); };
})();`;

export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), 'larkspan-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: FLAGS,
    viewport: { width: 1280, height: 800 },
    locale: 'zh-CN',
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** Opens the page from file:// with connection settings already stored. */
export async function openPage(context, settings) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e && e.stack ? e.stack : e)));
  page.on('console', (m) => {
    // Chromium logs network failures (a refused secret probe, a stopped engine) to the console:
    // those are the engine's answers, not faults of the page.
    if (m.type() === 'error' && !/Failed to load resource|WebSocket connection to .* failed/.test(m.text())) errors.push(m.text());
  });
  await page.addInitScript(OLD_ENGINE_SCRIPT);
  // Seeds (or clears) the stored settings once per page; a reload keeps what the page saved.
  await page.addInitScript((s) => {
    if (!sessionStorage.getItem('larkspan.test.seeded')) {
      if (s) localStorage.setItem('larkspan.settings', s);
      else localStorage.removeItem('larkspan.settings');
      sessionStorage.setItem('larkspan.test.seeded', '1');
    }
  }, settings ? JSON.stringify(settings) : '');
  page.errors = errors;
  await page.goto(PAGE_URL);
  return page;
}

export function settingsFor(aria2, transport = 'http', secret = aria2.secret) {
  return { profiles: [{ name: 'test', url: aria2.url, secret, transport, interval: 0.5, rememberSecret: true }], current: 0, theme: 'light' };
}
