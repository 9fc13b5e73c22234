import { test } from 'node:test';
import assert from 'node:assert/strict';
import { hostInfoFrom, parseHostValues, HOST_MARKER } from '../../src/host/hostValues';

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
