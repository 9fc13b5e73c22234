import { test } from 'node:test';
import assert from 'node:assert/strict';
import { explainError, describeError } from '../../src/model/taskErrors';
import { TaskEvents } from '../../src/model/taskEvents';
import { loadPrefs, savePrefs, defaultPrefs } from '../../src/model/prefs';
import { validateOption, specFor, checkLimit, engineValue } from '../../src/model/options';
import { fitColumns, COLUMNS } from '../../src/views/taskList';
import { actionEnabled } from '../../src/app/actionState';
import { addRowMenuItem, rowMenuItems } from '../../src/app/rowMenu';
import { Task } from '../../src/model/tasks';
import { RpcClient } from '../../src/rpc/client';

test('explainError: every aria2 code 1-32 has a Chinese reason', () => {
  for (let code = 1; code <= 32; code++) {
    const e = explainError(String(code), '');
    assert.ok(/[\u4e00-\u9fff]/.test(e.short) && /[\u4e00-\u9fff]/.test(e.advice), 'code ' + code + ': ' + JSON.stringify(e));
  }
  assert.deepEqual(explainError('0', ''), { short: '', advice: '' });
  assert.equal(explainError('', '').short, '');
  assert.equal(explainError('77', '').short, '错误 77', 'an unknown code is still shown');
});

test('explainError: the messages users meet most, before the code (never "未知错误" before a known cause)', () => {
  const cases: Array<[string, string, string]> = [
    // code, engine message, short text
    ['1', 'Failed to establish connection, cause: Connection refused', '连接被拒绝'],
    ['2', 'Timeout.', '连接超时'],
    ['1', 'Read timed out', '连接超时'],
    ['3', 'The response status is not successful. status=404', '文件不存在'],
    ['1', 'The response status is not successful. status=403', '服务器拒绝访问'],
    ['24', 'Authorization failed.', '认证失败'],
    ['1', 'The response status is not successful. status=503', '服务器出错'],
    ['28', "We encountered a problem while processing the option '--timeout'.", '选项值无效'],
    ['1', 'option max-download-limit is invalid', '选项值无效'],
    ['13', 'File /d/a.bin exists, but a control file(*.aria2) does not exist.', '文件已存在'],
    ['1', 'Failed to write into the file /d/a.bin, cause: No space left on device', '磁盘空间不足'],
    ['9', '', '磁盘空间不足'],
    ['32', 'Checksum error detected. file=/d/a.bin', '校验和不一致'],
    ['1', 'Bencode decoding failed: Unexpected EOF in term context', '种子文件无法解析'],
    ['26', 'Failed to parse torrent: missing info', '种子文件无法解析'],
    ['19', 'Could not resolve host name', '域名解析失败'],
    ['1', 'Something nobody has seen before', '未知错误'],
  ];
  for (const [code, message, short] of cases) assert.equal(explainError(code, message).short, short, message || code);
  const line = describeError('1', 'Failed to establish connection, cause: Connection refused');
  assert.match(line, /^连接被拒绝：.*（错误码 1）\n原始信息：Failed to establish connection, cause: Connection refused$/);
  assert.equal(describeError('0', ''), '');
});

test('TaskEvents: a finish or failure is told once, and never for a task first seen finished', () => {
  const cases: Array<[string, Array<[string, boolean]>, Array<string | null>]> = [
    // what, states read in turn (state, metadata stage), events expected
    ['download finishes', [['active', false], ['active', false], ['complete', false], ['complete', false]], [null, null, 'complete', null]],
    ['first seen finished (reconnect, reload)', [['complete', false], ['complete', false]], [null, null]],
    ['first seen failed', [['error', false]], [null]],
    ['fails while running', [['waiting', false], ['active', false], ['error', false]], [null, null, 'error']],
    ['a torrent starts seeding, then stops', [['active', false], ['seeding', false], ['complete', false]], [null, 'complete', null]],
    ['a paused task is removed', [['paused', false], ['removed', false]], [null, null]],
    ['a magnet gets its metadata', [['active', true], ['complete', true]], [null, 'metadata']],
    ['a finished task restarted and finished again is told once', [['active', false], ['complete', false], ['active', false], ['complete', false]], [null, 'complete', null, null]],
  ];
  for (const [what, states, expected] of cases) {
    const e = new TaskEvents();
    assert.deepEqual(states.map(([s, m]) => e.observe('g', s, m)), expected, what);
  }
  const e = new TaskEvents();
  e.observe('a', 'active', false);
  e.forget(() => false);
  assert.equal(e.observe('a', 'complete', false), null, 'a forgotten task starts afresh');
});

function memoryStorage(): Storage {
  const data: { [k: string]: string } = {};
  return { getItem: (k: string) => (k in data ? data[k] : null), setItem: (k: string, v: string) => { data[k] = v; } } as unknown as Storage;
}

test('prefs: what the user left is read back; junk falls back to the defaults', () => {
  const storage = memoryStorage();
  const p = defaultPrefs();
  p.view = 'error';
  p.sort = 'size';
  p.descending = true;
  p.search = 'iso';
  p.columns = { up: { hidden: true, width: 0 }, name: { hidden: false, width: 300 } };
  p.paneHeight = 220;
  savePrefs(storage, p);
  assert.deepEqual(loadPrefs(storage), p);
  const junk = (v: unknown) => {
    const s = memoryStorage();
    s.setItem('larkspan.view', typeof v === 'string' ? v : JSON.stringify(v));
    return loadPrefs(s);
  };
  assert.deepEqual(junk('{broken'), defaultPrefs());
  assert.deepEqual(junk(null), defaultPrefs());
  assert.deepEqual(junk({ view: 'x', sort: 'evil', descending: 'yes', search: 5, paneHeight: -3, columns: { 'a b': {}, up: { width: 1e9 } } }),
    Object.assign(defaultPrefs(), { columns: { up: { hidden: false, width: 0 } } }));
  assert.deepEqual(loadPrefs(null), defaultPrefs());
});

test('limits and option numbers: checked before anything is sent', () => {
  const limits: Array<[string, boolean]> = [
    ['0', true], ['500K', true], ['2M', true], ['1.5M', true], ['', true], ['1000G', true],
    ['2000000G', false], ['abc', false], ['-1', false], ['1.5.5M', false], ['2T', false],
  ];
  for (const [text, ok] of limits) assert.equal(checkLimit(text) === '', ok, 'limit ' + text);
  assert.match(checkLimit('2000000G'), /0 到 1000G/);
  const options: Array<[string, string, boolean]> = [
    ['seed-ratio', '1.5', true], ['seed-ratio', '0', true], ['seed-ratio', 'lots', false], ['seed-ratio', '-1', false],
    ['seed-time', '90', true], ['seed-time', '1.5', true], ['seed-time', 'x', false],
    ['max-connection-per-server', '16', true], ['max-connection-per-server', '17', false], ['max-connection-per-server', '1.5', false],
    ['split', '0', false], ['split', '1000', true], ['max-upload-limit', '2000000G', false],
  ];
  for (const [name, value, ok] of options) assert.equal(validateOption(specFor(name), value) === '', ok, name + '=' + value);
  // Sizes go to the engine as whole bytes (it refuses "1.5M" itself); other values as typed.
  assert.equal(engineValue('max-download-limit', '1.5M'), '1572864');
  assert.equal(engineValue('max-download-limit', ' 0 '), '0');
  assert.equal(engineValue('seed-ratio', '1.5'), '1.5');
});

test('fitColumns: the status always shows, the least important columns give way first', () => {
  const defaults = COLUMNS.reduce((s, c) => s + c.width, 0);
  const cases: Array<[number, object, string[]]> = [
    [defaults + 100, {}, ['name', 'size', 'progress', 'down', 'up', 'eta', 'peers', 'status']],
    // The list's width at the program's default client size.
    [661, {}, ['name', 'size', 'progress', 'down', 'eta', 'status']],
    [500, {}, ['name', 'progress', 'down', 'status']],
    [200, {}, ['name', 'status']],
    [defaults + 100, { size: { hidden: true, width: 0 }, status: { hidden: true, width: 0 } }, ['name', 'progress', 'down', 'up', 'eta', 'peers', 'status']],
    [661, { progress: { hidden: false, width: 300 } }, ['name', 'progress', 'down', 'status']],
  ];
  for (const [width, prefs, shown] of cases) {
    const fit = fitColumns(width, prefs as never);
    assert.deepEqual(COLUMNS.map((c) => c.key).filter((k) => fit[k] !== undefined), shown, width + ' ' + JSON.stringify(prefs));
    if (width >= 500) assert.equal(Object.keys(fit).reduce((s, k) => s + fit[k], 0), width, 'the name takes the rest');
  }
});

const task = (gid: string, status: string, extra: object = {}) => Object.assign({ gid, status, infoHash: '', seeder: false }, extra) as Task;

test('actionEnabled: greyed when it would do nothing', () => {
  const paused = task('p', 'paused');
  const running = task('r', 'active');
  const seeding = task('s', 'active', { infoHash: 'h', seeder: true });
  const failed = task('f', 'error');
  const done = task('d', 'complete');
  const cases: Array<[string, Task[], boolean]> = [
    ['pause', [], false], ['pause', [paused], false], ['pause', [running], true], ['pause', [paused, running], true],
    ['resume', [running], false], ['resume', [paused], true],
    ['remove', [], false], ['remove', [done], true],
    ['retry', [running], false], ['retry', [failed], true],
    ['top', [running], false], ['top', [paused], true],
    ['copyMagnet', [running], false], ['copyMagnet', [seeding], true],
    ['stopSeeding', [running], false], ['stopSeeding', [seeding], true],
    ['taskOptions', [done], false], ['taskOptions', [paused], true],
    ['new', [], true], ['pauseAll', [], true],
  ];
  for (const [action, chosen, on] of cases) assert.equal(actionEnabled(action as never, chosen), on, action + ' ' + chosen.map((t) => t.status).join());
});

test('row menu: entries added by others go in their place, and vanish when their host is absent', () => {
  let hostThere = false;
  const ran: string[] = [];
  addRowMenuItem({ name: 'openFile', label: '打开文件', after: 'copyMagnet', available: () => hostThere, run: (c) => ran.push('open ' + c[0].gid) });
  addRowMenuItem({ name: 'extra', label: '其他', run: () => ran.push('extra') });
  const client = {} as RpcClient;
  const names = () => rowMenuItems([task('a', 'paused')], client, () => undefined)
    .filter((i) => !i.available || i.available()).map((i) => i.name);
  const without = names();
  assert.equal(without.indexOf('openFile'), -1);
  assert.equal(without[without.length - 1], 'extra');
  hostThere = true;
  const withHost = names();
  assert.equal(withHost.indexOf('openFile'), withHost.indexOf('copyMagnet') + 1);
  const acted: string[] = [];
  const items = rowMenuItems([task('a', 'paused')], client, (a) => acted.push(a));
  for (const i of items) if (i.name === 'openFile' || i.name === 'resume') i.action();
  assert.deepEqual([acted, ran], [['resume'], ['open a']]);
  assert.equal(items.filter((i) => i.name === 'pause')[0].enabled!(), false, 'built-in items are greyed like the buttons');
});
