// Memory of the DevTools engine's browser under load: Larkspan.exe with its
// own aria2c (port 6800), 2,001 tasks (20 running slowly) and a torrent of
// 20,000 files open in the detail pane's files tab, refreshing for MINUTES
// (default 10). Samples the PSS of the browser's process tree and the page's
// JavaScript heap every 30 s; prints the first and last sample and the growth.
// Asserts nothing. It talks to the page over a plain DevTools session that
// enables no domain: a client that enables Network (as Playwright does) makes
// the browser keep every aria2 reply for inspection, and that grows.
//
//   flock /work/locks/port6800 scripts/with-test-env.sh out/bench-load \
//     node --experimental-websocket bench/cdp_engine/load_memory.mjs out/x86_64 [browser]
import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, '..', '..');
const { FileServer } = await import(join(root, 'page', 'test', 'support', 'fileServer.mjs'));

const build = process.argv[2] || join(root, 'out', 'x86_64');
const browserPath = process.argv[3] || '/usr/lib/chromium/chromium-headless-shell';
const MINUTES = Number(process.env.MINUTES || 10);
const TASKS = 2000;
const TORRENT_FILES = 20000;
const WINE = '/usr/lib/wine/wine64';
const prefix = process.env.WINEPREFIX;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function aria2(method, params = []) {
  const body = JSON.stringify({ jsonrpc: '2.0', id: 'b', method, params });
  const reply = await fetch('http://127.0.0.1:6800/jsonrpc', { method: 'POST', body });
  const json = await reply.json();
  if (json.error) throw new Error(method + ': ' + json.error.message);
  return json.result;
}

// A DevTools session on the browser: commands by id, flat page sessions.
class DevTools {
  static async open(url) {
    const socket = new WebSocket(url);
    await new Promise((resolve, reject) => {
      socket.onopen = resolve;
      socket.onerror = reject;
    });
    return new DevTools(socket);
  }

  constructor(socket) {
    this.socket = socket;
    this.nextId = 1;
    this.waiting = new Map();
    socket.onmessage = (event) => {
      const message = JSON.parse(event.data);
      const waiter = this.waiting.get(message.id);
      if (!waiter) return;
      this.waiting.delete(message.id);
      if (message.error) waiter.reject(new Error(message.error.message));
      else waiter.resolve(message.result);
    };
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    this.socket.send(JSON.stringify({ id, method, params, sessionId }));
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }

  async evaluate(sessionId, expression) {
    const reply = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true }, sessionId);
    return reply.result.value;
  }

  close() {
    this.socket.close();
  }
}

async function waitFor(what, fn, ms = 90000) {
  const end = Date.now() + ms;
  for (;;) {
    try {
      const value = await fn();
      if (value) return value;
    } catch {
      // not yet
    }
    if (Date.now() > end) throw new Error('timed out: ' + what);
    await sleep(250);
  }
}

function processTable() {
  const table = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const command = readFileSync(`/proc/${name}/cmdline`, 'utf8').replaceAll('\0', ' ');
      table.set(Number(name), { parent: Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]), command });
    } catch {
      // ended meanwhile
    }
  }
  return table;
}

function browserTree() {
  const table = processTable();
  const tree = new Set();
  for (const [pid, p] of table)
    if (p.command.includes('--user-data-dir=' + prefix) && p.command.includes('Larkspan/Browser') && !p.command.includes('--type=')) tree.add(pid);
  for (let grew = true; grew; ) {
    grew = false;
    for (const [pid, p] of table)
      if (tree.has(p.parent) && !tree.has(pid)) {
        tree.add(pid);
        grew = true;
      }
  }
  return [...tree];
}

// MB of one smaps_rollup field (Pss, Pss_Anon: the part no other program's
// copy of the browser binary can share) summed over `pids`.
function rollupMb(pids, field) {
  let kib = 0;
  for (const pid of pids) {
    try {
      const line = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').split('\n').find((l) => l.startsWith(field + ':'));
      kib += Number(line.split(/\s+/)[1]);
    } catch {
      // ended meanwhile
    }
  }
  return kib / 1024;
}

const work = mkdtempSync(join(tmpdir(), 'larkspan-load-'));
const folder = join(prefix, 'drive_c', 'lk-load');
let program;
let server;
let browser;
try {
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(folder, { recursive: true });
  copyFileSync(join(build, 'Larkspan.exe'), join(folder, 'Larkspan.exe'));
  copyFileSync(join(build, 'cdp', 'node.dll'), join(folder, 'node.dll'));
  for (const conf of ['aria2.conf', 'aria2.session']) copyFileSync(join(root, 'conf', conf), join(folder, conf));
  copyFileSync(join(root, 'cdp_engine', 'aria2c_wrapper.sh'), join(folder, 'aria2c.exe'));

  server = await new FileServer({ '/slow.bin': Buffer.alloc(50 * 1024 * 1024, 1) }, 2000).start();
  program = spawn(WINE, ['Larkspan.exe'], {
    cwd: folder,
    env: { ...process.env, LARKSPAN_BROWSER: 'Z:' + browserPath.replaceAll('/', '\\') },
    stdio: 'ignore',
  });
  await waitFor('aria2c', () => aria2('aria2.getVersion'));
  await aria2('aria2.changeGlobalOption', [{ 'max-concurrent-downloads': '20', 'max-connection-per-server': '1' }]);
  const calls = [];
  for (let i = 0; i < TASKS; i++)
    calls.push({ methodName: 'aria2.addUri', params: [[server.url('/slow.bin?' + i)], { out: 'task-' + i + '.bin', dir: join(work, 'dl') }] });
  for (let i = 0; i < calls.length; i += 500) await aria2('system.multicall', [calls.slice(i, i + 500)]);

  const src = join(work, 'big', 'many');
  mkdirSync(src, { recursive: true });
  for (let i = 0; i < TORRENT_FILES; i++) {
    const dir = join(src, 'd' + Math.floor(i / 500));
    if (i % 500 === 0) mkdirSync(dir);
    writeFileSync(join(dir, 'f' + i + '.txt'), String(i));
  }
  const torrent = join(work, 'many.torrent');
  execFileSync('/usr/bin/python3', [join(root, 'page', 'test', 'support', 'make_torrent.py'), src, torrent, server.url('/'), 'bench', '16384']);
  const bigGid = await aria2('aria2.addTorrent', [readFileSync(torrent).toString('base64'), [], { pause: 'true', dir: join(work, 'bt') }]);

  const users = join(prefix, 'drive_c', 'users');
  const user = readdirSync(users).find((u) => u !== 'Public');
  const portFile = join(users, user, 'AppData', 'Local', 'Larkspan', 'Browser', 'DevToolsActivePort');
  const endpoint = await waitFor('browser port', () => {
    const [port, path] = readFileSync(portFile, 'utf8').split('\n');
    return port && path ? 'ws://127.0.0.1:' + port + path.trim() : null;
  });
  browser = await DevTools.open(endpoint);
  const targetId = await waitFor('the page', async () =>
    (await browser.send('Target.getTargets')).targetInfos.find((t) => t.type === 'page' && t.url === 'file:///index.html')?.targetId);
  const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
  const evaluate = (expression) => browser.evaluate(sessionId, expression);
  await waitFor('2,001 tasks listed', async () => (await evaluate("document.querySelector('.view-count') && document.querySelector('.view-count').textContent")) === String(TASKS + 1));
  await evaluate('window.larkspan.openDetails(' + JSON.stringify(bigGid) + ')');
  await evaluate(`document.querySelector('.details .tab[data-tab="files"]').click()`);
  // The tree draws the rows in view only: in a window of the program's
  // size the pane may show none, while the page still holds the file list.
  await waitFor('file tree drawn', async () => (await evaluate("document.querySelectorAll('.details .tree-row').length")) > 2, 60000).catch(() =>
    console.log('files tab open, no tree rows drawn'));

  const samples = [];
  const begin = Date.now();
  for (;;) {
    const tree = browserTree();
    const heap = await browser.send('Runtime.getHeapUsage', {}, sessionId);
    const sample = { minute: (Date.now() - begin) / 60000, processes: tree.length, pss: rollupMb(tree, 'Pss'), anon: rollupMb(tree, 'Pss_Anon'), heap: heap.usedSize / 1048576 };
    samples.push(sample);
    console.log(`${sample.minute.toFixed(1)} min: ${sample.processes} processes, browser PSS ${sample.pss.toFixed(1)} MB (anonymous ${sample.anon.toFixed(1)}), page heap ${sample.heap.toFixed(1)} MB`);
    if (sample.minute >= MINUTES) break;
    await sleep(30000);
  }
  const first = samples[1] || samples[0];
  const last = samples[samples.length - 1];
  const peakHeap = Math.max(...samples.map((s) => s.heap));
  const growth = (key) => (((last[key] - first[key]) / first[key]) * 100).toFixed(1);
  console.log(`browser ${browserPath}: PSS ${first.pss.toFixed(1)} MB at ${first.minute.toFixed(1)} min -> ${last.pss.toFixed(1)} MB at ${last.minute.toFixed(1)} min ` +
    `(${growth('pss')} %); anonymous ${first.anon.toFixed(1)} -> ${last.anon.toFixed(1)} MB (${growth('anon')} %); page heap peak ${peakHeap.toFixed(1)} MB`);
} finally {
  browser?.close();
  await aria2('aria2.forceShutdown').catch(() => {});
  spawn(WINE, ['taskkill', '/im', 'Larkspan.exe'], { stdio: 'ignore' });
  await sleep(5000);
  for (const pid of browserTree()) try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ }
  program?.kill();
  await server?.stop();
  rmSync(work, { recursive: true, force: true });
}
