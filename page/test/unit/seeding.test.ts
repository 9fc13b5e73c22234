import { test } from 'node:test';
import assert from 'node:assert/strict';
import { seedRequestOf } from '../../src/app/seeding';

const torrent = 'ZDQ6aW5mb2Rl'; // "d4:infode"

test('seedTorrent data: what is taken, and what is refused', () => {
  const cases: Array<[string, unknown, string | { dir: string; indexOut: string[] }]> = [
    ['a drive folder', { torrent, dir: 'C:\\数据' }, { dir: 'C:\\数据', indexOut: [] }],
    ['a share', { torrent, dir: '\\\\server\\share' }, { dir: '\\\\server\\share', indexOut: [] }],
    ['an engine elsewhere', { torrent, dir: '/srv/data' }, { dir: '/srv/data', indexOut: [] }],
    ['files put back in place', { torrent, dir: 'C:\\', indexOut: ['1=Season.1/a.mkv', '2=Season.1/sub/b.srt'] },
      { dir: 'C:\\', indexOut: ['1=Season.1/a.mkv', '2=Season.1/sub/b.srt'] }],
    ['not an object', 'C:\\x', '做种请求无法读取'],
    ['no torrent', { dir: 'C:\\x' }, '做种请求中的种子无法读取'],
    ['a torrent that is not base64', { torrent: 'not base64!', dir: 'C:\\x' }, '做种请求中的种子无法读取'],
    ['a relative folder', { torrent, dir: 'data' }, '做种请求中的目录无效'],
    ['a folder with a line break', { torrent, dir: 'C:\\x\n--rpc-secret' }, '做种请求中的目录无效'],
    ['a place that steps up', { torrent, dir: 'C:\\x', indexOut: ['1=../../Windows/evil.dll'] }, '做种请求中的文件位置无效'],
    ['a place on another drive', { torrent, dir: 'C:\\x', indexOut: ['1=D:/evil'] }, '做种请求中的文件位置无效'],
    ['an absolute place', { torrent, dir: 'C:\\x', indexOut: ['1=/etc/passwd'] }, '做种请求中的文件位置无效'],
    ['a place without its index', { torrent, dir: 'C:\\x', indexOut: ['a.mkv'] }, '做种请求中的文件位置无效'],
    ['places that are not a list', { torrent, dir: 'C:\\x', indexOut: '1=a' }, '做种请求中的文件位置无效'],
  ];
  for (const [what, data, expected] of cases) {
    const got = seedRequestOf(data);
    if (typeof expected === 'string') assert.equal(got, expected, what);
    else assert.deepEqual(got, { torrent, dir: expected.dir, indexOut: expected.indexOut }, what);
  }
});
