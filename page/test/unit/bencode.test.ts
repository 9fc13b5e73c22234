import { test } from 'node:test';
import assert from 'node:assert/strict';
import { decodeBencode, utf8Text, BencodeError, BDict } from '../../src/model/bencode';
import { readTorrent, selectFileValue, magnetLink, toBase64 } from '../../src/model/torrent';

const enc = (s: string) => {
  const out = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i) & 0xff;
  return out;
};
const utf8 = (s: string) => new Uint8Array(Buffer.from(s, 'utf8'));
declare const Buffer: { from(s: string, e: string): Uint8Array };

test('decodeBencode: values', () => {
  assert.equal(decodeBencode(enc('i42e')), 42);
  assert.equal(decodeBencode(enc('i-7e')), -7);
  assert.equal(decodeBencode(enc('i0e')), 0);
  assert.deepEqual(Array.from(decodeBencode(enc('3:abc')) as Uint8Array), [97, 98, 99]);
  assert.equal((decodeBencode(enc('0:')) as Uint8Array).length, 0);
  const list = decodeBencode(enc('li1ei2ee')) as number[];
  assert.deepEqual(list, [1, 2]);
  const d = decodeBencode(enc('d1:ai1e1:bli2eee')) as BDict;
  assert.equal(d.a, 1);
  assert.deepEqual(d.b, [2]);
});

test('decodeBencode: malformed input is refused with BencodeError', () => {
  const bad = ['', 'i42', 'ie', 'i-0e', 'i03e', 'i1.5e', '5:abc', 'l', 'li1e', 'd1:a', 'di1ei2ee', 'x', 'i1ei2e', '-1:a', 'l'.repeat(100) + 'e'.repeat(100)];
  for (const b of bad) assert.throws(() => decodeBencode(enc(b)), (e: unknown) => e instanceof BencodeError, JSON.stringify(b));
});

test('utf8Text: valid text and broken bytes', () => {
  assert.equal(utf8Text(utf8('中文.txt')), '中文.txt');
  assert.equal(utf8Text(utf8('😀')), '😀');
  assert.equal(utf8Text(new Uint8Array([0x61, 0xff, 0x62])), 'a\ufffdb');
  assert.equal(utf8Text(new Uint8Array([0xe4, 0xb8])), '\ufffd\ufffd');
  assert.equal(utf8Text(new Uint8Array([0xc0, 0x80])), '\ufffd\ufffd', 'overlong');
});

function torrentBytes(info: string, extra = ''): Uint8Array {
  return enc('d' + extra + '4:info' + info + 'e');
}

test('readTorrent: multi-file torrent lists files in aria2 order with 1-based indexes', () => {
  const name = '测试';
  const nameBytes = String.fromCharCode(...Array.from(utf8(name)));
  const info = 'd5:filesl' +
    'd6:lengthi10e4:pathl1:a5:x.bine' + 'e' +
    'd6:lengthi20e4:pathl5:y.bineee' +
    '4:name' + nameBytes.length + ':' + nameBytes + '12:piece lengthi16384ee';
  const t = readTorrent(torrentBytes(info, '7:comment8:<b>x</b>'));
  assert.equal(t.name, name);
  assert.equal(t.comment, '<b>x</b>');
  assert.equal(t.totalLength, 30);
  assert.deepEqual(t.files.map((f) => [f.index, f.path.join('/'), f.length]), [[1, 'a/x.bin', 10], [2, 'y.bin', 20]]);
});

test('readTorrent: single file, and things that are not torrents', () => {
  const t = readTorrent(torrentBytes('d6:lengthi5e4:name3:onee'));
  assert.deepEqual(t.files.map((f) => [f.index, f.path.join('/'), f.length]), [[1, 'one', 5]]);
  assert.throws(() => readTorrent(enc('i1e')));
  assert.throws(() => readTorrent(enc('d4:infoi1ee')));
  assert.throws(() => readTorrent(torrentBytes('d5:filesli1eee')));
  assert.throws(() => readTorrent(enc('d4:info')));
});

test('selectFileValue, magnetLink and toBase64', () => {
  const cases: Array<[number[], string]> = [[[1], '1'], [[1, 2, 3], '1-3'], [[3, 1, 2, 7, 9, 10], '1-3,7,9-10'], [[], '']];
  for (const [input, expected] of cases) assert.equal(selectFileValue(input), expected);
  assert.equal(magnetLink('abc'), 'magnet:?xt=urn:btih:abc');
  assert.equal(magnetLink('abc', 'a b&c', ['udp://t:1/announce']), 'magnet:?xt=urn:btih:abc&dn=a%20b%26c&tr=udp%3A%2F%2Ft%3A1%2Fannounce');
  assert.equal(toBase64(enc('hello')), 'aGVsbG8=');
});
