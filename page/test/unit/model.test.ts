import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TaskStore, taskName, Task } from '../../src/model/tasks';
import { queueMoveCalls, retryOptions } from '../../src/app/queue';
import { buildTree, flatten, relativePath, folderSelection, selectedIndexes } from '../../src/model/fileTree';
import { validateOption, specFor } from '../../src/model/options';
import { loadSettings, saveSettings, isRpcUrl } from '../../src/model/settings';
import { parseLinks, isSupportedLink } from '../../src/dialogs/newTaskDialog';
import { fromJsonRpcError } from '../../src/rpc/errors';
import { pieceBits } from '../../src/views/piecesMap';
import { peerClient } from '../../src/views/details';

const s = (gid: string, status: string, extra: object = {}) => Object.assign({ gid, status, totalLength: '100', completedLength: '10' }, extra) as never;
/** All three engine lists read at once. */
const L = (active: never[], waiting: never[], stopped: never[]) => ({ active, waiting, stopped });

test('TaskStore: applies lists in place, drops tasks that left, reads names once', () => {
  const store = new TaskStore();
  store.applyLists(L([s('a', 'active', { downloadSpeed: '5' })], [s('b', 'waiting')], []));
  assert.deepEqual(store.needStatic(10), [{ gid: 'a', bt: false, small: false }, { gid: 'b', bt: false, small: false }]);
  store.applyStatic('a', { gid: 'a', files: [{ index: '1', path: '/d/x.iso', length: '1', completedLength: '0', selected: 'true' }] });
  store.applyStatic('b', { gid: 'b', files: [{ index: '1', path: '', length: '0', completedLength: '0', selected: 'true', uris: [{ uri: 'http://h/p/y.zip?q=1', status: 'used' }] }] });
  const a = store.tasks.get('a') as Task;
  assert.equal(a.name, 'x.iso');
  assert.equal(a.downloadSpeed, 5);
  assert.equal(store.tasks.get('b')?.name, 'y.zip');
  assert.deepEqual(store.needStatic(10), [], 'names are read once');
  store.applyLists(L([s('b', 'active')], [], [s('a', 'complete')]));
  assert.equal(store.tasks.get('a'), a, 'same record updated in place');
  assert.deepEqual(store.needStatic(10).map((n) => n.gid).sort(), ['a', 'b'], 'status change or unknown name reads again');
  store.applyLists(L([], [], [s('a', 'complete')]));
  assert.equal(store.tasks.has('b'), false);
  // Pausing, queueing or removing a waiting task keeps its name: "pause all" re-reads nothing.
  store.applyLists(L([], [s('w', 'waiting')], []));
  store.applyStatic('w', { gid: 'w', files: [{ index: '1', path: '/d/w.bin', length: '1', completedLength: '0', selected: 'true' }] });
  store.needStatic(10).forEach((n) => store.applyStatic(n.gid, { gid: n.gid }));
  store.applyLists(L([], [s('w', 'paused')], []));
  assert.deepEqual(store.needStatic(10), []);
  store.applyLists(L([s('w', 'active')], [], []));
  assert.deepEqual(store.needStatic(10).map((n) => n.gid), ['w'], 'a start reads it again');
});

test('TaskStore: a partial read keeps the lists not read, and drops only tasks of the lists read', () => {
  const store = new TaskStore();
  store.applyLists(L([s('a', 'active')], [s('b', 'waiting'), s('c', 'paused')], [s('d', 'complete')]));
  // Only the running list was read: b, c and d stay; a left it and went nowhere read.
  const gone = store.applyLists({ active: [s('e', 'active')] });
  assert.deepEqual(gone, ['a']);
  assert.deepEqual(Array.from(store.tasks.keys()).sort(), ['b', 'c', 'd', 'e']);
  // Running tasks sort before the queue, which sorts before the stopped ones, whatever was read last.
  assert.equal(store.visible('all', '', 'queue', false).map((t) => t.gid).join(''), 'ebcd');
  store.applyLists({ active: [s('e', 'active'), s('b', 'active', { seeder: 'true' })], waiting: [s('c', 'paused')] });
  assert.equal(store.tasks.get('b')?.list, 'active');
  assert.equal(store.tasks.get('b')?.seeder, true);
  assert.equal(store.visible('all', '', 'queue', false).map((t) => t.gid).join(''), 'ebcd');
});

test('TaskStore: a magnet is named by its dn= until the metadata arrives, else waits for it', () => {
  const store = new TaskStore();
  const hash = '0123456789abcdef0123456789abcdef01234567';
  store.applyLists(L([s('m', 'active', { infoHash: hash, totalLength: '0' }), s('n', 'active', { infoHash: hash.toUpperCase(), totalLength: '0' })], [], []));
  // First read as any torrent (its file list could be huge); found without metadata, its one placeholder file next.
  assert.deepEqual(store.needStatic(10).map((x) => x.small), [false, false]);
  store.applyStatic('m', { gid: 'm', bittorrent: {} });
  store.applyStatic('n', { gid: 'n', bittorrent: {} });
  assert.deepEqual(store.needStatic(10).map((x) => x.small), [true, true], 'the placeholder file is read, the list being one file');
  const placeholder = (path: string) => ({ gid: '', bittorrent: {}, files: [{ index: '1', path, length: '0', completedLength: '0', selected: 'true' }] });
  store.applyStatic('m', placeholder('[METADATA]Film 中.mkv'));
  store.applyStatic('n', placeholder('[METADATA]' + hash));
  assert.deepEqual([store.tasks.get('m')?.name, store.tasks.get('m')?.metadata], ['Film 中.mkv', true]);
  assert.deepEqual([store.tasks.get('n')?.name, store.tasks.get('n')?.metadata], ['', true], 'no dn=: no name yet');
  store.applyStatic('m', { gid: 'm', bittorrent: { info: { name: 'Film' } } });
  assert.deepEqual([store.tasks.get('m')?.name, store.tasks.get('m')?.metadata], ['Film', false]);
});

test('TaskStore.visible: views, search and sorting', () => {
  const store = new TaskStore();
  store.applyLists(L(
    [s('a', 'active', { totalLength: '300', downloadSpeed: '1' })],
    [s('b', 'paused', { totalLength: '100' }), s('c', 'waiting', { totalLength: '200' })],
    [s('d', 'complete'), s('e', 'error'), s('f', 'removed')],
  ));
  ['a', 'b', 'c', 'd', 'e', 'f'].forEach((g) => store.applyStatic(g, { gid: g, bittorrent: { info: { name: 'Name-' + g.toUpperCase() } } }));
  const ids = (t: Task[]) => t.map((x) => x.gid).join('');
  assert.equal(ids(store.visible('all', '', 'queue', false)), 'abcdef');
  assert.equal(ids(store.visible('active', '', 'queue', false)), 'a');
  assert.equal(ids(store.visible('waiting', '', 'queue', false)), 'bc');
  assert.equal(ids(store.visible('complete', '', 'queue', false)), 'd');
  assert.equal(ids(store.visible('error', '', 'queue', false)), 'ef');
  assert.equal(ids(store.visible('all', 'name-c', 'queue', false)), 'c');
  assert.equal(ids(store.visible('waiting', '', 'size', false)), 'bc');
  assert.equal(ids(store.visible('waiting', '', 'size', true)), 'cb');
  assert.equal(ids(store.visible('all', '', 'name', true)), 'fedcba');
  // Order of first sight survives a partial read that drops tasks from the store.
  store.applyLists({ waiting: [s('c', 'waiting')] });
  store.applyLists(L([s('a', 'active')], [s('b', 'paused'), s('c', 'waiting')], [s('d', 'complete'), s('e', 'error'), s('f', 'removed')]));
  store.applyLists(L([s('f', 'active')], [s('a', 'waiting')], []));
  assert.equal(ids(store.visible('all', '', 'added', false)), 'af');
  assert.equal(ids(store.visible('all', '', 'queue', false)), 'fa');
});

test('taskName: torrent name, then file, then URI', () => {
  assert.equal(taskName(undefined, 'T'), 'T');
  assert.equal(taskName([{ index: '1', path: 'C:\\d\\f.bin', length: '', completedLength: '', selected: '' }], undefined), 'f.bin');
  assert.equal(taskName([], undefined), '');
  // Before the engine knows a file name the link's last part shows, decoded
  // where it is valid UTF-8 and as it stands where not.
  const fromUri = (uri: string) =>
    taskName([{ index: '1', path: '', length: '', completedLength: '', selected: '', uris: [{ uri, status: 'waiting' }] }], undefined);
  const rows: Array<[string, string]> = [
    ['http://h/d/%E4%B8%AD%E6%96%87%20a.iso?x=1#y', '中文 a.iso'],
    ['http://h/d/plain.bin', 'plain.bin'],
    ['http://h/d/bad%E4%B8.bin', 'bad%E4%B8.bin'],
    ['http://h/d/100%.bin', '100%.bin'],
  ];
  for (const [uri, name] of rows) assert.equal(fromUri(uri), name, uri);
});

test('queueMoveCalls keep the chosen tasks in their order', () => {
  const t = (gid: string, queueOrder: number, status = 'waiting') => ({ gid, queueOrder, status }) as Task;
  const chosen = [t('y', 5), t('x', 3), t('z', 7, 'active')];
  const calls = (m: 'top' | 'up' | 'down' | 'bottom') => queueMoveCalls(chosen, m).map((c) => c.params.join(' '));
  assert.deepEqual(calls('top'), ['y 0 POS_SET', 'x 0 POS_SET']);
  assert.deepEqual(calls('bottom'), ['x 0 POS_END', 'y 0 POS_END']);
  assert.deepEqual(calls('up'), ['x -1 POS_CUR', 'y -1 POS_CUR']);
  assert.deepEqual(calls('down'), ['y 1 POS_CUR', 'x 1 POS_CUR']);
  assert.deepEqual(retryOptions({ dir: '/d', pause: 'true', gid: 'abc', split: '4' }), { dir: '/d', split: '4' });
});

test('file tree: folders, flattening and selection', () => {
  assert.deepEqual(relativePath('/dl/T/a/b.bin', '/dl'), ['T', 'a', 'b.bin']);
  assert.deepEqual(relativePath('C:\\dl\\x.bin', 'C:\\dl\\'), ['x.bin']);
  const root = buildTree([
    { index: 1, path: ['T', 'a', '1.bin'], length: 1, completed: 0, selected: true },
    { index: 2, path: ['T', 'a', '2.bin'], length: 2, completed: 0, selected: false },
    { index: 3, path: ['T', '3.bin'], length: 3, completed: 3, selected: true },
  ]);
  const rows = flatten(root);
  // The top level starts open, deeper folders closed.
  assert.deepEqual(rows.map((r) => (r.folder ? r.folder.name + '/' : r.file ? r.file.name : '')), ['T/', 'a/', '3.bin']);
  const top = rows[0].folder!;
  assert.equal(folderSelection(top), 'some');
  assert.equal(folderSelection(top.folders[0]), 'some');
  top.folders[0].expanded = true;
  assert.deepEqual(flatten(root).map((r) => r.depth), [0, 1, 2, 2, 1]);
  assert.deepEqual(selectedIndexes(root), [1, 3]);
});

test('option validation', () => {
  const cases: Array<[string, string, boolean]> = [
    ['max-concurrent-downloads', '5', true], ['max-concurrent-downloads', '0', false], ['max-concurrent-downloads', 'x', false],
    ['max-overall-download-limit', '2M', true], ['max-overall-download-limit', '2Q', false], ['continue', 'true', true],
    ['continue', 'yes', false], ['file-allocation', 'falloc', true], ['file-allocation', 'fast', false],
    ['dir', '/tmp/x', true], ['dir', 'a\nb', false], ['some-unknown-option', 'anything', true],
  ];
  for (const [name, value, ok] of cases) assert.equal(validateOption(specFor(name), value) === '', ok, name + '=' + value);
});

function memoryStorage(): Storage {
  const data: { [k: string]: string } = {};
  return { getItem: (k: string) => (k in data ? data[k] : null), setItem: (k: string, v: string) => { data[k] = v; } } as unknown as Storage;
}

test('settings: a secret reaches localStorage only when the user asked to remember it', () => {
  const stores = { local: memoryStorage(), session: memoryStorage() };
  const settings = loadSettings(stores);
  settings.profiles[0].secret = 's3cret';
  settings.profiles.push(Object.assign({}, settings.profiles[0], { name: 'kept', secret: 'kept-secret', rememberSecret: true }));
  saveSettings(stores, settings);
  const local = stores.local.getItem('larkspan.settings') || '';
  assert.ok(local.indexOf('s3cret') < 0, 'unremembered secret not in localStorage');
  assert.ok(local.indexOf('kept-secret') >= 0, 'remembered one is');
  const again = loadSettings(stores);
  assert.deepEqual(again.profiles.map((p) => p.secret), ['s3cret', 'kept-secret'], 'both back within the session');
  const nextRun = loadSettings({ local: stores.local, session: memoryStorage() });
  assert.deepEqual(nextRun.profiles.map((p) => p.secret), ['', 'kept-secret'], 'only the remembered one after a restart');
});

test('settings: stored junk falls back to safe defaults', () => {
  const store = (v: string | null) => ({ local: { getItem: () => v } as unknown as Storage, session: null });
  assert.equal(loadSettings(store(null)).profiles[0].url, 'http://127.0.0.1:6800/jsonrpc');
  assert.equal(loadSettings(store('{bad json')).profiles.length, 1);
  const odd = loadSettings(store(JSON.stringify({ profiles: [{ url: 'javascript:alert(1)', transport: 'x', interval: -1 }], current: 9, theme: 'dark' })));
  assert.equal(odd.profiles[0].url, 'http://127.0.0.1:6800/jsonrpc');
  assert.equal(odd.profiles[0].transport, 'http');
  assert.equal(odd.profiles[0].interval, 1);
  assert.equal(odd.current, 0);
  assert.equal(odd.theme, 'dark');
  assert.equal(isRpcUrl('https://h:1/jsonrpc'), true);
  assert.equal(isRpcUrl('ws://h/jsonrpc'), false);
});

test('links, errors, pieces and peer ids', () => {
  assert.deepEqual(parseLinks(' http://a/1 \n\n magnet:?xt=urn:btih:abc\r\n'), ['http://a/1', 'magnet:?xt=urn:btih:abc']);
  assert.equal(isSupportedLink('ftp://h/f'), true);
  assert.equal(isSupportedLink('javascript:alert(1)'), false);
  assert.equal(isSupportedLink('http://a b'), false);
  assert.equal(fromJsonRpcError({ code: 1, message: 'Unauthorized' }).kind, 'unauthorized');
  assert.equal(fromJsonRpcError({ code: 1, message: 'GID x is not found' }).kind, 'engine');
  assert.equal(fromJsonRpcError(null).kind, 'engine');
  assert.deepEqual(pieceBits('a8', 6), [true, false, true, false, true, false]);
  assert.deepEqual(pieceBits('', 2), [false, false]);
  assert.equal(peerClient('-qB4250-abcdefghijkl'), 'qB 4250');
  assert.equal(peerClient('%00%01garbage'), '-');
});

test('TaskStore.takeChanged: nothing, figures only, or where tasks are listed', () => {
  const store = new TaskStore();
  const lists = () => L([s('a', 'active', { downloadSpeed: '5' })], [s('b', 'paused')], [s('c', 'error', { errorCode: '3' })]);
  store.applyLists(lists());
  assert.equal(store.takeChanged(), 'places');
  store.applyLists(lists());
  assert.equal(store.takeChanged(), 'none', 'same answer: an idle refresh draws nothing');
  store.applyLists({ active: [s('a', 'active', { downloadSpeed: '6', completedLength: '20' })] });
  assert.equal(store.takeChanged(), 'values', 'a speed moved: same order');
  store.applyLists({ active: [s('a', 'active', { downloadSpeed: '7' })], waiting: [s('b', 'waiting')] });
  assert.equal(store.takeChanged(), 'places', 'a status changed, and with it a view');
  store.applyLists({ waiting: [] });
  assert.equal(store.takeChanged(), 'places', 'a task went');
  store.applyStatic('a', { gid: 'a', bittorrent: { info: { name: 'A' } } });
  assert.equal(store.takeChanged(), 'places', 'a name arrived (search and sort by name)');
  assert.equal(store.takeChanged(), 'none');
});
