// A local .torrent: the page reads its file tree, a deselected file is not
// downloaded, the selection can change while the task runs, and markup in the
// torrent's comment and file names stays text.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, existsSync, rmSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { randomBytes } from 'node:crypto';
import { Aria2 } from '../support/aria2.mjs';
import { FileServer } from '../support/fileServer.mjs';
import { launch, openPage, settingsFor } from '../support/browser.mjs';
import { waitFor, assertClean, query, rows, clickRow, act } from '../support/page.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const FOLDER = '<u onmouseover=alert(4)>T';
const HOSTILE_FILE = '<img src=x onerror=alert(2)>.bin';
const COMMENT = '<script>alert(5)</script><b>注释</b>';
const PIECE = 16384;
// Nothing listens on port 1: the engine's announce fails at once, but the address is shown.
const TRACKER = 'http://127.0.0.1:1/<b>announce</b>';

let work;
let aria2;
let files;
let browser;
let torrentPath;
const served = {};

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'larkspan-torrent-'));
  const src = join(work, 'src', FOLDER);
  mkdirSync(src, { recursive: true });
  // Whole pieces per file, so no piece spans a selected and a deselected file.
  for (const name of [HOSTILE_FILE, 'b-skip.bin', 'c.bin']) {
    const data = randomBytes(PIECE * 4);
    writeFileSync(join(src, name), data);
    served[name] = data;
  }
  const byPath = {};
  for (const name of Object.keys(served)) byPath['/' + FOLDER + '/' + name] = served[name];
  files = await new FileServer(byPath, 40_000).start();
  torrentPath = join(work, 'markup.torrent');
  execFileSync('/usr/bin/python3', [join(here, '..', 'support', 'make_torrent.py'), src, torrentPath, files.url('/'), COMMENT, String(PIECE), TRACKER]);
  aria2 = await new Aria2({ dir: join(work, 'dl') }).start();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await aria2?.cleanup();
  await files?.stop();
  if (work) rmSync(work, { recursive: true, force: true });
});

const treeRows = (page, scope) => query(page, (s) => Array.prototype.map.call(document.querySelectorAll(s + ' .tree-row'), (r) => ({
  name: r.querySelector('.tree-name').textContent,
  checked: r.querySelector('input').checked,
  visible: r.style.display !== 'none',
})).filter((r) => r.visible), scope);

test('a local torrent lists its files; a deselected file is not downloaded; selection changes while running', async () => {
  const page = await openPage(browser.context, settingsFor(aria2));
  try {
    await waitFor(async () => (await query(page, () => document.querySelector('.conn-state').textContent)).startsWith('已连接'), 'connected');
    await page.click('[data-action="new"]');
    await page.setInputFiles('.dialog input[type="file"]', torrentPath);
    const listed = await waitFor(async () => {
      const r = await treeRows(page, '.dialog');
      return r.length === 4 && r;
    }, 'file tree in the dialog');
    assert.deepEqual(listed.map((r) => r.name).sort(), [FOLDER, HOSTILE_FILE, 'b-skip.bin', 'c.bin'].sort());
    const title = await query(page, () => document.querySelector('.dialog .tree-title').textContent);
    assert.ok(title.includes(COMMENT), 'the comment is shown as text');
    // Deselect b-skip.bin.
    await page.click('.dialog .tree-row:has(.tree-name:text-is("b-skip.bin")) input');
    assert.ok((await treeRows(page, '.dialog')).find((r) => r.name === 'b-skip.bin').checked === false);
    await page.click('.dialog .btn-primary');

    const task = await aria2.until(async () => (await aria2.allTasks(['gid', 'status', 'files', 'bittorrent'])).find((t) => t.bittorrent), 'torrent task');
    const byName = (t) => Object.fromEntries(t.files.map((f) => [f.path.split('/').pop(), f]));
    assert.equal(byName(task)['b-skip.bin'].selected, 'false');
    assert.equal(byName(task)[HOSTILE_FILE].selected, 'true');

    // While it runs, deselect c.bin in the detail pane's file tree.
    await waitFor(async () => (await rows(page)).some((r) => r.gid === task.gid && r.name === FOLDER), 'row named after the torrent');
    await clickRow(page, task.gid);
    await act(page, 'copyMagnet');
    const magnet = await waitFor(async () => query(page, () => document.documentElement.getAttribute('data-last-copied')), 'magnet copied');
    const info = await aria2.call('aria2.tellStatus', task.gid, ['infoHash']);
    assert.equal(magnet, 'magnet:?xt=urn:btih:' + info.infoHash + '&dn=' + encodeURIComponent(FOLDER) + '&tr=' + encodeURIComponent(TRACKER));
    await page.dblclick(`.row[data-gid="${task.gid}"] .col-name`);
    const overview = await waitFor(async () => query(page, () => document.querySelector('[data-field="comment"]').textContent), 'comment in the overview');
    assert.equal(overview, COMMENT);
    await page.click('.details .tab[data-tab="trackers"]');
    await waitFor(async () => (await query(page, () => document.querySelector('.details .detail-table td:last-child') && document.querySelector('.details .detail-table td:last-child').textContent)) === TRACKER, 'tracker shown as text');
    await page.click('.details .tab[data-tab="pieces"]');
    await waitFor(async () => (await query(page, () => document.querySelector('.details .detail-note').textContent)).startsWith('共 12 个区块'), 'pieces map');
    await page.click('.details .tab[data-tab="files"]');
    await waitFor(async () => (await treeRows(page, '.details')).length === 4, 'file tree in the details');
    assert.equal((await aria2.call('aria2.tellStatus', task.gid, ['status'])).status, 'active', 'still running');
    await page.click('.details .tree-row:has(.tree-name:text-is("c.bin")) input');
    await aria2.until(async () => (await aria2.call('aria2.getOption', task.gid))['select-file'] === '1', 'selection changed in the engine');

    const done = await aria2.until(async () => {
      const s = await aria2.call('aria2.tellStatus', task.gid, ['status', 'files']);
      return s.status === 'complete' && s;
    }, 'torrent complete', 40000);
    const f = byName(done);
    assert.equal(f['b-skip.bin'].selected, 'false');
    assert.equal(f['c.bin'].selected, 'false');
    // A finished torrent's per-file counts are not kept by the engine: check the disk.
    const onDisk = join(aria2.dir, FOLDER);
    assert.deepEqual(readFileSync(join(onDisk, HOSTILE_FILE)), served[HOSTILE_FILE], 'the chosen file arrived whole');
    assert.ok(!existsSync(join(onDisk, 'b-skip.bin')) || readFileSync(join(onDisk, 'b-skip.bin')).every((b) => b === 0), 'b-skip.bin was not fetched: ' + readdirSync(onDisk));
    assert.ok(!files.requests.some((p) => p.endsWith('/b-skip.bin')), 'the web seed was never asked for b-skip.bin');
    assert.equal(await query(page, () => document.querySelectorAll('img, svg, u, b').length), 0);
    await assertClean(assert, page);
  } finally {
    await page.close();
  }
});
