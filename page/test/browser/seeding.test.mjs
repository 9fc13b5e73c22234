// Seeding what the program's torrent window made: the program's seedTorrent
// event (played by the test) reaches the page, which adds the torrent to a
// real aria2c with the folder that holds the data; aria2 checks the data and
// seeds it without downloading anything, and the list shows 做种中.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, renameSync, readdirSync, statSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { randomBytes } from 'node:crypto';
import { Aria2 } from '../support/aria2.mjs';
import { launch, settingsFor } from '../support/browser.mjs';
import { waitFor, query } from '../support/page.mjs';
import { writeHostPage, openHostPage } from '../support/host.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const MAKE_TORRENT = join(here, '..', 'support', 'make_torrent.py');
const KEY = 'fedcba9876543210fedcba9876543210';
let browser;
let aria2;
let folder;

/** The built page with the program's host values filled in, and the engine's connection stored; every message answered with success. */
async function openAsTheProgramShowsIt() {
  const url = writeHostPage(folder, 'key=' + KEY);
  const { page } = await openHostPage(browser.context, url, { settings: settingsFor(aria2) });
  return page;
}

function write(path, bytes) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, bytes);
}

/** A .torrent of `source` made by libtorrent, in base64 as the program sends it. */
function torrentOf(source) {
  const out = join(folder, 'made-' + Date.now() + '.torrent');
  execFileSync('/usr/bin/python3', [MAKE_TORRENT, source, out, 'http://127.0.0.1:9/', 'seeding test', '32768']);
  return readFileSync(out).toString('base64');
}

// The files under `root` with their sizes and times; aria2 keeps a copy of an
// added torrent's metadata there as <info-hash>.torrent, which is not data.
function snapshot(root) {
  const out = {};
  const walk = (dir) => {
    for (const name of readdirSync(dir).sort()) {
      const path = join(dir, name);
      const s = statSync(path);
      if (s.isDirectory()) walk(path);
      else if (!/^[0-9a-f]{40}\.torrent$/.test(name)) out[path.slice(root.length)] = s.size + '@' + s.mtimeMs;
    }
  };
  walk(root);
  return out;
}

async function seededTask(infoHashWanted) {
  const active = await aria2.call('aria2.tellActive', ['gid', 'status', 'seeder', 'completedLength', 'totalLength', 'infoHash', 'downloadSpeed']);
  return active.find((t) => t.seeder === 'true' && t.completedLength === t.totalLength && (!infoHashWanted || t.infoHash === infoHashWanted));
}

before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'larkspan-seeding-'));
  // Seeding lasts: the shared test settings end it at once.
  aria2 = await new Aria2({ extra: ['--seed-time=600', '--seed-ratio=0.0'] }).start();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await aria2?.cleanup();
  rmSync(folder, { recursive: true, force: true });
});

test('a made torrent is checked where its data lies and seeded, with nothing downloaded again', async () => {
  const data = join(folder, 'data');
  const source = join(data, '发布目录');
  write(join(source, 'a.bin'), randomBytes(300000));
  write(join(source, 'sub', 'b.bin'), randomBytes(100001));
  const torrent = torrentOf(source);
  const before = snapshot(data);

  const page = await openAsTheProgramShowsIt();
  await waitFor(() => query(page, () => document.querySelectorAll('.row').length >= 0 && !!window.larkspanHost), 'the page');
  await page.evaluate(`larkspanHost.receive(${JSON.stringify({ event: 'seedTorrent', data: { torrent, dir: data } })})`);

  const task = await aria2.until(() => seededTask(), 'a seeding task', 30000);
  assert.equal(task.status, 'active');
  assert.equal(task.seeder, 'true');
  assert.equal(task.downloadSpeed, '0');
  assert.deepEqual(snapshot(data), before, 'the data was written to');
  await waitFor(() => query(page, (gid) => {
    const row = document.querySelector('.row[data-gid="' + gid + '"]');
    return row && row.querySelector('.col-status').textContent.indexOf('做种中') === 0;
  }, task.gid), 'the row showing 做种中');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a folder the torrent names otherwise (cut at a ".") is seeded where it lies, through index-out', async () => {
  const data = join(folder, 'renamed');
  // The torrent is made as "Season" (the name cut at its first "."), the folder on disk is "Season.1".
  write(join(data, 'Season', 'episode.mkv'), randomBytes(200000));
  const torrent = torrentOf(join(data, 'Season'));
  renameSync(join(data, 'Season'), join(data, 'Season.1'));
  const before = snapshot(data);

  const page = await openAsTheProgramShowsIt();
  await waitFor(() => query(page, () => !!window.larkspanHost), 'the page');
  await page.evaluate(`larkspanHost.receive(${JSON.stringify({ event: 'seedTorrent', data: { torrent, dir: data, indexOut: ['1=Season.1/episode.mkv'] } })})`);
  const all = await aria2.until(async () => {
    const tasks = await aria2.call('aria2.tellActive', ['gid', 'seeder', 'completedLength', 'totalLength', 'files']);
    return tasks.find((t) => t.files.some((f) => f.path.endsWith('Season.1/episode.mkv')) && t.seeder === 'true' && t.completedLength === t.totalLength);
  }, 'the renamed folder seeding', 30000);
  assert.ok(all);
  assert.deepEqual(snapshot(data), before, 'a second copy was made or the data was written to');
  await page.close();
});

test('a hostile seedTorrent event adds nothing', async () => {
  const page = await openAsTheProgramShowsIt();
  await waitFor(() => query(page, () => !!window.larkspanHost), 'the page');
  const count = async () => (await aria2.allTasks(['gid'])).length;
  const tasksBefore = await count();
  for (const data of [
    { torrent: 'ZDQ6aW5mb2Rl', dir: 'relative' },
    { torrent: 'ZDQ6aW5mb2Rl', dir: '/tmp', indexOut: ['1=../../etc/passwd'] },
    { torrent: '<script>', dir: '/tmp' },
  ]) {
    await page.evaluate(`larkspanHost.receive(${JSON.stringify({ event: 'seedTorrent', data })})`);
  }
  await page.waitForTimeout(1000);
  assert.equal(await count(), tasksBefore);
  assert.deepEqual(page.errors, []);
  await page.close();
});
