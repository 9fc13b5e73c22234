// Benchmark of the page against a real aria2c: 2,000 tasks in the list, and a
// torrent of 20,000 files open in the detail pane. Prints the figures; asserts nothing.
//
//   cd page && npm ci && npm run build && node ../bench/page/run.mjs
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Aria2 } from '../../page/test/support/aria2.mjs';
import { FileServer } from '../../page/test/support/fileServer.mjs';
import { launch, openPage, settingsFor, PAGE_FILE } from '../../page/test/support/browser.mjs';
import { query, waitFor } from '../../page/test/support/page.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const TASKS = Number(process.env.TASKS || 2000);
const TORRENT_FILES = Number(process.env.TORRENT_FILES || 20000);
const SECONDS = Number(process.env.SECONDS || 15);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function metrics(cdp) {
  const { metrics: list } = await cdp.send('Performance.getMetrics');
  const m = {};
  for (const x of list) m[x.name] = x.value;
  return m;
}

/** CPU seconds used so far by Chromium's renderer processes (all pages of this browser). */
function rendererCpuSeconds() {
  let ticks = 0;
  for (const pid of readdirSync('/proc').filter((n) => /^\d+$/.test(n))) {
    try {
      const cmd = readFileSync('/proc/' + pid + '/cmdline', 'utf8');
      if (!cmd.includes('--type=renderer') || !cmd.includes('larkspan-chromium-')) continue;
      const fields = readFileSync('/proc/' + pid + '/stat', 'utf8').split(') ')[1].split(' ');
      ticks += Number(fields[11]) + Number(fields[12]); // utime, stime
    } catch {
      // the process ended meanwhile
    }
  }
  return ticks / 100;
}

/** Main-thread seconds (scripts, layout, style, paint) and refreshes over a window. */
async function measure(page, cdp, seconds) {
  const before = await metrics(cdp);
  const cpu0 = rendererCpuSeconds();
  // Read the page's counters only at both ends: every evaluate costs main-thread time too.
  const r0 = await query(page, () => ({ n: window.larkspan.probe.refreshCount, bytes: window.larkspan.replyBytes(), apply: window.larkspan.probe.totalApplyMs, lists: window.larkspan.probe.listReads, names: window.larkspan.probe.namesRead }));
  await sleep(seconds * 1000);
  const after = await metrics(cdp);
  const cpu1 = rendererCpuSeconds();
  const r1 = await query(page, () => ({ n: window.larkspan.probe.refreshCount, bytes: window.larkspan.replyBytes(), apply: window.larkspan.probe.totalApplyMs, lists: window.larkspan.probe.listReads, names: window.larkspan.probe.namesRead }));
  const refreshes = r1.n - r0.n;
  const d = (k) => after[k] - before[k];
  return {
    seconds,
    refreshes,
    taskMsPerRefresh: refreshes ? (d('TaskDuration') * 1000) / refreshes : NaN,
    scriptMsPerRefresh: refreshes ? (d('ScriptDuration') * 1000) / refreshes : NaN,
    layoutMsPerRefresh: refreshes ? ((d('LayoutDuration') + d('RecalcStyleDuration')) * 1000) / refreshes : NaN,
    busyPercentOfCore: (d('TaskDuration') / seconds) * 100,
    rendererCpuPercent: ((cpu1 - cpu0) / seconds) * 100,
    scriptPercentOfCore: (d('ScriptDuration') / seconds) * 100,
    applyMsPerRefresh: refreshes ? (r1.apply - r0.apply) / refreshes : NaN,
    bytesPerRefresh: refreshes ? Math.round((r1.bytes - r0.bytes) / refreshes) : 0,
    listReads: r1.lists - r0.lists,
    namesRead: r1.names - r0.names,
  };
}

function show(label, m) {
  console.log(`${label}: ${m.refreshes} refreshes in ${m.seconds} s; applying an answer ${m.applyMsPerRefresh.toFixed(2)} ms; ` +
    `per refresh: script ${m.scriptMsPerRefresh.toFixed(2)} ms + style/layout ${m.layoutMsPerRefresh.toFixed(2)} ms (all main-thread tasks ${m.taskMsPerRefresh.toFixed(2)} ms); ` +
    `main thread busy ${m.busyPercentOfCore.toFixed(2)}% of a core (script ${m.scriptPercentOfCore.toFixed(2)}%), renderer process CPU ${m.rendererCpuPercent.toFixed(2)}% of a core; ${m.bytesPerRefresh} bytes received per refresh ` +
    `(waiting/stopped lists read ${m.listReads} times, ${m.namesRead} task names read)`);
}

const work = mkdtempSync(join(tmpdir(), 'larkspan-bench-'));
let server;
let aria2;
let browser;
try {
  console.log(`index.html: ${statSync(PAGE_FILE).size} bytes`);
  server = await new FileServer({ '/slow.bin': Buffer.alloc(50 * 1024 * 1024, 1) }, 2000).start();
  aria2 = await new Aria2({ dir: join(work, 'dl'), extra: ['--max-concurrent-downloads=20', '--max-connection-per-server=1'] }).start();

  // 2,000 tasks: 20 running slowly, the rest waiting.
  const batch = [];
  for (let i = 0; i < TASKS; i++) {
    batch.push({ methodName: 'aria2.addUri', params: ['token:' + aria2.secret, [server.url('/slow.bin?' + i)], { out: 'task-' + i + '.bin' }] });
  }
  for (let i = 0; i < batch.length; i += 500) await aria2.call('system.multicall', batch.slice(i, i + 500)).catch(async () => {
    // system.multicall carries tokens inside: call it without the outer one.
    const body = JSON.stringify({ jsonrpc: '2.0', id: 'b', method: 'system.multicall', params: [batch.slice(i, i + 500)] });
    await fetch(aria2.url, { method: 'POST', body });
  });

  // A torrent of 20,000 small files, added paused so only its metadata matters.
  const src = join(work, 'big', 'many');
  mkdirSync(src, { recursive: true });
  for (let i = 0; i < TORRENT_FILES; i++) {
    const dir = join(src, 'd' + Math.floor(i / 500));
    if (i % 500 === 0) mkdirSync(dir);
    writeFileSync(join(dir, 'f' + i + '.txt'), String(i));
  }
  const torrent = join(work, 'many.torrent');
  execFileSync('/usr/bin/python3', [join(here, '..', '..', 'page', 'test', 'support', 'make_torrent.py'), src, torrent, server.url('/'), 'bench', '16384']);
  const bigGid = await aria2.call('aria2.addTorrent', readFileSync(torrent).toString('base64'), [], { pause: 'true', dir: join(work, 'bt') });

  browser = await launch();
  // Baseline: the same browser showing an empty document, to tell the page's cost from Chromium's own.
  {
    const blank = await browser.context.newPage();
    await blank.setContent('<p>baseline</p>');
    const bcdp = await browser.context.newCDPSession(blank);
    await bcdp.send('Performance.enable');
    await sleep(2000); // let the new renderer settle first
    const b0 = await metrics(bcdp);
    const c0 = rendererCpuSeconds();
    await sleep(5000);
    const b1 = await metrics(bcdp);
    console.log(`baseline (empty page): main thread busy ${(((b1.TaskDuration - b0.TaskDuration) / 5) * 100).toFixed(2)}% of a core, renderer CPU ${(((rendererCpuSeconds() - c0) / 5) * 100).toFixed(2)}%`);
    await blank.close();
  }
  const settings = settingsFor(aria2);
  settings.profiles[0].interval = 1;
  const page = await openPage(browser.context, settings);
  const cdp = await browser.context.newCDPSession(page);
  await cdp.send('Performance.enable');
  await waitFor(async () => (await query(page, () => document.querySelector('.view-count').textContent)) === String(TASKS + 1), 'all tasks counted', 60000);
  await waitFor(async () => (await query(page, () => document.querySelectorAll('.row .col-name')[0].textContent)).startsWith('task-'), 'names read', 60000);
  await sleep(2000);
  const t0 = Date.now();
  const html = readFileSync(PAGE_FILE);
  console.log(`tasks: ${TASKS + 1}, torrent files: ${TORRENT_FILES}, window: ${SECONDS} s per scenario`);

  show(`list of ${TASKS + 1} tasks, 20 active, 1 s interval`, await measure(page, cdp, SECONDS));

  // Open the 20,000-file torrent in the detail pane, files tab.
  await page.evaluate((gid) => window.larkspan.openDetails(gid), bigGid);
  await page.click('.details .tab[data-tab="files"]');
  await waitFor(async () => (await query(page, () => document.querySelectorAll('.details .tree-row').length)) > 2, 'file tree drawn', 60000);
  // Open the first folder: 500 file rows below it, drawn virtually.
  await page.click('.details .tree-row >> nth=1 >> .tree-toggle');
  show(`same, plus a ${TORRENT_FILES}-file torrent in the files tab`, await measure(page, cdp, SECONDS));
  await page.evaluate(() => window.larkspan.closeDetails());

  // Idle: nothing running.
  await aria2.call('aria2.pauseAll');
  await sleep(3000);
  show(`idle (all paused), ${TASKS + 1} tasks`, await measure(page, cdp, SECONDS * 2));
  await page.close();
  console.log(`(${((Date.now() - t0) / 1000).toFixed(0)} s, page ${html.length} bytes)`);
} finally {
  await browser?.close();
  await aria2?.cleanup();
  await server?.stop();
  rmSync(work, { recursive: true, force: true });
}
