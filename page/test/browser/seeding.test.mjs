// BitTorrent states a user must recognise: a torrent made here and seeded by
// aria2c from the files it was made of shows "做种中" and can be stopped; a
// magnet shows its dn= name, or that it is still fetching its metadata.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { randomBytes } from 'node:crypto';
import { createServer } from 'node:http';
import { Aria2, freePort } from '../support/aria2.mjs';
import { launch, openPage, settingsFor } from '../support/browser.mjs';
import { waitFor, assertClean, query, rows } from '../support/page.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const HASH = '0123456789abcdef0123456789abcdef01234567';
let work;
let aria2;
let seeder;
let tracker;
let browser;
let page;

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'larkspan-seed-'));
  mkdirSync(join(work, 'src', 'album'), { recursive: true });
  writeFileSync(join(work, 'src', 'album', 'one.bin'), randomBytes(200_000));
  writeFileSync(join(work, 'src', 'album', 'two.bin'), randomBytes(100_000));
  // Nothing listens on port 1: no web seed or peer is needed, the data is all here.
  execFileSync('/usr/bin/python3', [join(here, '..', 'support', 'make_torrent.py'), join(work, 'src', 'album'), join(work, 'album.torrent'), 'http://127.0.0.1:1/', 'seeding test', '16384']);
  aria2 = await new Aria2({ dir: join(work, 'dl'), extra: ['--listen-port=' + (await freePort())] }).start();
  browser = await launch();
  page = await openPage(browser.context, settingsFor(aria2));
  await page.setViewportSize({ width: 825, height: 500 });
});

after(async () => {
  await page?.close();
  await browser?.close();
  await aria2?.cleanup();
  await seeder?.cleanup();
  await new Promise((r) => (tracker ? tracker.close(r) : r()));
  if (work) rmSync(work, { recursive: true, force: true });
});

test('a torrent seeded from its own files shows "做种中" with its ratio, and "停止做种" ends it', async () => {
  // The engine checks the files already in place and, finding every piece, seeds them.
  const gid = await aria2.call('aria2.addTorrent', readFileSync(join(work, 'album.torrent')).toString('base64'), [],
    { dir: join(work, 'src'), 'check-integrity': 'true', 'seed-time': '60', 'seed-ratio': '0' });
  await aria2.until(async () => (await aria2.call('aria2.tellStatus', gid, ['seeder'])).seeder === 'true', 'seeding');
  const row = await waitFor(async () => (await rows(page)).find((r) => r.gid === gid && r.status.startsWith('做种中') && r.name === 'album'), 'seeding shown');
  assert.equal(row.status, '做种中 0.00');
  assert.equal(row.down, '↑ 0 B/s', 'the speed column shows the upload');
  await page.click(`.row[data-gid="${gid}"] .col-name`, { button: 'right' });
  await page.click('.menu [data-action="stopSeeding"]');
  await aria2.until(async () => (await aria2.call('aria2.tellStatus', gid, ['status'])).status === 'complete', 'seeding stopped');
  await waitFor(async () => (await rows(page)).some((r) => r.gid === gid && r.status === '已完成'), 'shown as finished');
  // It had finished downloading before (it was complete on disk): no "download finished" notice for a seed of one's own files.
  assert.deepEqual(await query(page, () => Array.prototype.map.call(document.querySelectorAll('.notice-error'), (n) => n.textContent)), []);
});

test('a magnet shows its dn= name, or "正在获取元数据", until the metadata arrives', async () => {
  const named = await aria2.call('aria2.addUri', ['magnet:?xt=urn:btih:' + HASH + '&dn=' + encodeURIComponent('电影 <img src=x onerror=alert(7)>.mkv')], {});
  const bare = await aria2.call('aria2.addUri', ['magnet:?xt=urn:btih:' + HASH.replace(/0/g, 'e')], {});
  const both = await waitFor(async () => {
    const r = await rows(page);
    const a = r.find((x) => x.gid === named);
    const b = r.find((x) => x.gid === bare);
    return a && b && a.status === '获取元数据' && b.status === '获取元数据' && [a, b];
  }, 'magnet rows named');
  assert.deepEqual([both[0].name, both[0].status], ['电影 <img src=x onerror=alert(7)>.mkv', '获取元数据']);
  assert.deepEqual([both[1].name, both[1].status], ['正在获取元数据', '获取元数据']);
  await assertClean(assert, page);
});

test('with pause-metadata, the file picker opens by itself once a magnet\'s metadata is in, and starts the chosen files', async () => {
  // A second aria2c seeds the torrent; a one-line tracker on loopback points the magnet at it.
  const seedPort = await freePort();
  tracker = createServer((req, res) => {
    const peer = Buffer.from([127, 0, 0, 1, seedPort >> 8, seedPort & 255]);
    res.end(Buffer.concat([Buffer.from('d8:intervali2e5:peers6:'), peer, Buffer.from('e')]));
  });
  await new Promise((r) => tracker.listen(0, '127.0.0.1', r));
  const announce = 'http://127.0.0.1:' + tracker.address().port + '/announce';
  seeder = await new Aria2({ dir: join(work, 'src'), extra: ['--listen-port=' + seedPort] }).start();
  await seeder.call('aria2.addTorrent', readFileSync(join(work, 'album.torrent')).toString('base64'), [], { 'check-integrity': 'true', 'seed-time': '60', 'seed-ratio': '0' });
  const hash = execFileSync('/usr/bin/python3', ['-c', 'import libtorrent as lt, sys; print(lt.torrent_info(sys.argv[1]).info_hash())', join(work, 'album.torrent')]).toString().trim();
  const magnetGid = await aria2.call('aria2.addUri', ['magnet:?xt=urn:btih:' + hash + '&dn=album&tr=' + encodeURIComponent(announce)], { 'pause-metadata': 'true' });
  const names = await waitFor(async () => query(page, () => {
    const d = document.querySelector('.dialog-metadata-files');
    return d && Array.prototype.map.call(d.querySelectorAll('.tree-row .tree-name'), (n) => n.textContent);
  }), 'the file picker', 60000);
  assert.ok(names.includes('one.bin') || names.includes('album'), names.join());
  const follower = (await aria2.call('aria2.tellStatus', magnetGid, ['followedBy'])).followedBy[0];
  assert.equal((await aria2.call('aria2.tellStatus', follower, ['status'])).status, 'paused', 'waits for the choice');
  // Open the folder if it is shown closed, then leave out two.bin.
  if (!names.includes('one.bin')) await page.click('.dialog-metadata-files .tree-row >> nth=0 >> .tree-toggle');
  await page.click('.dialog-metadata-files .tree-row:has(.tree-name:text-is("two.bin")) input');
  await page.click('.dialog-metadata-files .btn-primary');
  await aria2.until(async () => (await aria2.call('aria2.tellStatus', follower, ['status'])).status !== 'paused', 'started');
  const files = (await aria2.call('aria2.getFiles', follower)).map((f) => [f.path.split('/').pop(), f.selected]);
  assert.deepEqual(files.sort(), [['one.bin', 'true'], ['two.bin', 'false']]);
  await assertClean(assert, page);
});
