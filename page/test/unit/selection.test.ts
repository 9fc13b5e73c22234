import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Selection, moveTarget, MoveKey } from '../../src/app/selection';

const order = ['a', 'b', 'c', 'd', 'e', 'f'];
const plain = { shift: false, ctrl: false };
const shift = { shift: true, ctrl: false };
const ctrl = { shift: false, ctrl: true };
const both = { shift: true, ctrl: true };
const chosen = (s: Selection) => order.filter((g) => s.has(g)).join('');

test('Selection.click: plain, Ctrl and Shift, in a table of click sequences', () => {
  const cases: Array<[string, Array<[number, { shift: boolean; ctrl: boolean }]>, string]> = [
    ['plain chooses one', [[1, plain], [3, plain]], 'd'],
    ['ctrl adds and removes', [[1, plain], [3, ctrl], [4, ctrl], [3, ctrl]], 'be'],
    ['shift chooses the range from the anchor, either way', [[4, plain], [1, shift]], 'bcde'],
    ['a second shift range replaces the first, anchor kept', [[2, plain], [5, shift], [0, shift]], 'abc'],
    ['ctrl+shift adds a range to what is chosen', [[0, plain], [3, ctrl], [5, both]], 'adef'],
    ['shift without an anchor acts as a plain click', [[2, shift]], 'c'],
    ['a click outside the list changes nothing', [[1, plain], [9, plain]], 'b'],
  ];
  for (const [what, clicks, expected] of cases) {
    const s = new Selection();
    for (const [i, m] of clicks) s.click(order, i, m);
    assert.equal(chosen(s), expected, what);
  }
});

test('Selection: the anchor follows its task when the list reorders', () => {
  const s = new Selection();
  s.click(order, 1, plain); // anchor b
  const reordered = ['f', 'e', 'd', 'c', 'b', 'a'];
  s.click(reordered, 2, shift); // from b (now index 4) to d
  assert.equal(chosen(s), 'bcd');
});

test('Selection.contextClick keeps a selection holding the row, else chooses the row alone', () => {
  const s = new Selection();
  s.click(order, 1, plain);
  s.click(order, 3, ctrl);
  s.contextClick(order, 3);
  assert.equal(chosen(s), 'bd');
  s.contextClick(order, 5);
  assert.equal(chosen(s), 'f');
});

test('Selection.prune forgets gone tasks, and a gone anchor starts no range', () => {
  const s = new Selection();
  s.click(order, 1, plain);
  s.click(order, 2, ctrl);
  s.prune((g) => g !== 'c');
  assert.equal(chosen(s), 'b');
  s.prune((g) => g !== 'b' && g !== 'c');
  assert.equal(s.size, 0);
  s.click(order, 4, shift);
  assert.equal(chosen(s), 'e', 'no anchor left: a plain choice');
});

test('Selection.moveTo: keyboard moves, with Shift extending from the anchor', () => {
  const s = new Selection();
  s.click(order, 2, plain);
  s.moveTo(order, 3, false);
  assert.equal(chosen(s), 'd');
  assert.equal(s.focusIndex(order), 3);
  s.moveTo(order, 5, true);
  assert.equal(chosen(s), 'def');
  s.moveTo(order, 1, true);
  assert.equal(chosen(s), 'bcd', 'back past the anchor');
  s.selectAll(order);
  assert.equal(chosen(s), order.join(''));
  assert.deepEqual(s.pick(order.map((gid) => ({ gid }))).map((t) => t.gid), order);
  s.clear();
  assert.equal(s.focusIndex(order), -1);
});

test('moveTarget: each key from a row, from no row and at the ends', () => {
  const cases: Array<[MoveKey, number, number, number, number]> = [
    // key, current, count, page rows, expected
    ['down', 2, 10, 5, 3],
    ['down', 9, 10, 5, 9],
    ['down', -1, 10, 5, 0],
    ['up', 2, 10, 5, 1],
    ['up', 0, 10, 5, 0],
    ['up', -1, 10, 5, 9],
    ['home', 7, 10, 5, 0],
    ['end', 1, 10, 5, 9],
    ['pageDown', 1, 10, 5, 5],
    ['pageDown', 8, 10, 5, 9],
    ['pageUp', 8, 10, 5, 4],
    ['pageUp', 2, 10, 5, 0],
    ['pageDown', 0, 10, 1, 1],
    ['down', 0, 0, 5, -1],
  ];
  for (const [key, current, count, pageRows, expected] of cases) {
    assert.equal(moveTarget(key, current, count, pageRows), expected, key + ' from ' + current);
  }
});
