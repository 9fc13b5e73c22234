import { test } from 'node:test';
import assert from 'node:assert/strict';
import { formatBytes, formatSpeed, formatDuration, formatPercent, remainingSeconds, baseName, parseSize, formatTime } from '../../src/format';

test('formatBytes: binary units, three significant digits, neutral for bad input', () => {
  const cases: Array<[number | string | undefined, string]> = [
    [0, '0 B'], [1, '1 B'], [1023, '1023 B'], [1024, '1.00 KiB'], [1536, '1.50 KiB'], [10 * 1024, '10.0 KiB'],
    [1023.9 * 1024, '1.00 MiB'], [100 * 1024 * 1024, '100 MiB'], ['1073741824', '1.00 GiB'], [Math.pow(1024, 5), '1.00 PiB'],
    [-1, '-'], [undefined, '-'], ['', '-'], ['abc', '-'], [NaN, '-'], [Infinity, '-'],
  ];
  for (const [input, expected] of cases) assert.equal(formatBytes(input), expected, 'formatBytes(' + String(input) + ')');
});

test('formatSpeed', () => {
  const cases: Array<[number | string | undefined, string]> = [[0, '0 B/s'], ['0', '0 B/s'], [2048, '2.00 KiB/s'], [-5, '-'], [undefined, '-']];
  for (const [input, expected] of cases) assert.equal(formatSpeed(input), expected);
});

test('formatDuration: unknown ETA and long times', () => {
  const cases: Array<[number, string]> = [
    [0, '0秒'], [59, '59秒'], [60, '1分00秒'], [3599, '59分59秒'], [3600, '1时00分'], [86399, '23时59分'], [86400, '1天00时'],
    [NaN, '-'], [Infinity, '-'], [-3, '-'], [1000 * 86400, '-'],
  ];
  for (const [input, expected] of cases) assert.equal(formatDuration(input), expected, String(input));
});

test('remainingSeconds and formatPercent', () => {
  assert.equal(remainingSeconds(100, 50, 10), 5);
  assert.ok(isNaN(remainingSeconds(0, 0, 10)), 'unknown size');
  assert.ok(isNaN(remainingSeconds(100, 50, 0)), 'stalled');
  assert.equal(remainingSeconds(100, 100, 0), 0);
  const cases: Array<[number, number, string]> = [[0, 0, '0%'], [0, 100, '0.0%'], [999, 1000, '99.9%'], [9999, 10000, '99.9%'], [1000, 1000, '100%'], [5, 0, '0%']];
  for (const [done, total, expected] of cases) assert.equal(formatPercent(done, total), expected);
});

test('baseName, parseSize, formatTime', () => {
  assert.equal(baseName('/a/b/c.iso'), 'c.iso');
  assert.equal(baseName('C:\\x\\y.txt'), 'y.txt');
  assert.equal(baseName('dir/'), 'dir');
  assert.equal(baseName('plain'), 'plain');
  const sizes: Array<[string, number]> = [['0', 0], ['512K', 524288], ['1M', 1048576], ['1.5m', 1572864], ['2G', 2147483648], [' 10 ', 10], ['x', NaN], ['1T', NaN], ['-1', NaN], ['', NaN]];
  for (const [text, n] of sizes) {
    if (isNaN(n)) assert.ok(isNaN(parseSize(text)), text);
    else assert.equal(parseSize(text), n, text);
  }
  assert.equal(formatTime(0), '-');
  assert.match(formatTime(1700000000), /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
});
