import { test } from 'node:test';
import assert from 'node:assert/strict';
import { hostInfoFrom, parseHostValues, HOST_MARKER } from '../../src/host/hostValues';
import { taskItems } from '../../src/app/taskItems';

test('host values: the untouched placeholder and no meta mean no host', () => {
  const cases: Array<string | null> = [null, HOST_MARKER + '        ', '', '   ', 'secret=x&rpc=y'];
  for (const content of cases) {
    const info = hostInfoFrom(content);
    assert.equal(info.available, false, JSON.stringify(content));
    assert.equal(info.key, '');
  }
});

test('host values: pairs decoded, padding ignored, bad pairs left out', () => {
  const content = 'key=0a1b&secret=a%20b%26c%E4%B8%AD&rpc=http%3A%2F%2F127.0.0.1%3A6800%2Fjsonrpc&bad=%E4%B8&=x&b%20d=1&noequals' + '     ';
  assert.deepEqual(parseHostValues(content), { key: '0a1b', secret: 'a b&c中', rpc: 'http://127.0.0.1:6800/jsonrpc' });
  assert.deepEqual(hostInfoFrom(content), { available: true, key: '0a1b', secret: 'a b&c中', rpc: 'http://127.0.0.1:6800/jsonrpc' });
});

test('task items: a single file with its control file; a torrent folder; nothing before files exist', () => {
  const file = (path: string) => ({ index: '1', path, length: '1', completedLength: '0', selected: 'true', uris: [] });
  assert.deepEqual(taskItems('C:/d', [file('C:/d/a.iso')], ''), { main: 'C:/d/a.iso', trash: ['C:/d/a.iso', 'C:/d/a.iso.aria2'] });
  assert.deepEqual(taskItems('Downloads', [file('Downloads/x/1.bin'), file('Downloads/x/2.bin')], 'x'),
    { main: 'Downloads/x', trash: ['Downloads/x', 'Downloads/x.aria2'] });
  assert.deepEqual(taskItems('D:\\', [file('D:\\t\\1'), file('D:\\t\\2')], 't'), { main: 'D:\\t', trash: ['D:\\t', 'D:\\t.aria2'] });
  assert.equal(taskItems('C:/d', [file('')], ''), null);
  assert.equal(taskItems('C:/d', [file('[METADATA]abc')], ''), null);
});
