import { test } from 'node:test';
import assert from 'node:assert/strict';
import { planRefresh, planStatic, nextDelay, listKeys, listsDue, PlanInput, ListName, ListCounts, DetailTab, FULL_READ_MS } from '../../src/model/planner';

const base: PlanInput = { lists: ['waiting', 'stopped'], detailGid: null, detailTab: 'overview', detailIsBt: false, detailFilesDue: true };

test('planRefresh: one multicall, the running tasks always, the other lists when due', () => {
  const cases: Array<[ListName[], string[]]> = [
    [['waiting', 'stopped'], ['aria2.getGlobalStat', 'aria2.tellActive', 'aria2.tellWaiting', 'aria2.tellStopped']],
    [[], ['aria2.getGlobalStat', 'aria2.tellActive']],
    [['waiting'], ['aria2.getGlobalStat', 'aria2.tellActive', 'aria2.tellWaiting']],
    [['stopped'], ['aria2.getGlobalStat', 'aria2.tellActive', 'aria2.tellStopped']],
  ];
  for (const [lists, methods] of cases) {
    const plan = planRefresh(Object.assign({}, base, { lists }));
    assert.deepEqual(plan.calls.map((c) => c.methodName), methods, lists.join());
    plan.calls.forEach((_c, i) => {
      const slot = Object.keys(plan.slots).filter((k) => plan.slots[k] === i)[0];
      assert.ok(slot, 'every call has a slot');
    });
  }
});

test('planRefresh: list keys never include the expensive ones', () => {
  for (const list of ['active', 'waiting', 'stopped'] as const) {
    const keys = listKeys(list);
    for (const expensive of ['files', 'bittorrent', 'bitfield']) assert.ok(keys.indexOf(expensive) < 0, list + ' asks for ' + expensive);
    assert.ok(keys.indexOf('gid') >= 0 && keys.indexOf('status') >= 0);
  }
  const plan = planRefresh(base);
  const waiting = plan.calls[plan.slots.waiting];
  assert.deepEqual(waiting.params.slice(0, 1), [0]);
});

test('planRefresh: the detail pane asks only for what its tab shows', () => {
  const cases: Array<[DetailTab, boolean, boolean, string[], string[]]> = [
    // tab, bt, files due, extra methods, expensive keys asked
    ['overview', true, true, [], ['bittorrent']],
    ['overview', false, true, [], []],
    ['files', false, true, [], ['files']],
    ['files', true, false, [], []],
    ['peers', true, true, ['aria2.getPeers'], []],
    ['peers', false, true, [], []],
    ['servers', false, true, ['aria2.getServers'], []],
    ['servers', true, true, [], []],
    ['trackers', true, true, [], ['bittorrent']],
    ['pieces', false, true, [], ['bitfield']],
  ];
  for (const [tab, bt, due, extra, expensive] of cases) {
    const plan = planRefresh(Object.assign({}, base, { lists: [], detailGid: 'g1', detailTab: tab, detailIsBt: bt, detailFilesDue: due }));
    const methods = plan.calls.map((c) => c.methodName);
    assert.deepEqual(methods.slice(2), ['aria2.tellStatus'].concat(extra), tab);
    const keys = plan.calls[plan.slots.detail].params[1] as string[];
    assert.deepEqual(keys.filter((k) => ['files', 'bittorrent', 'bitfield'].indexOf(k) >= 0), expensive, tab + ' keys');
    assert.equal(plan.calls[plan.slots.detail].params[0], 'g1');
  }
});

test('listsDue: the waiting and stopped lists are read again only when they may have changed', () => {
  const c = (active: number, waiting: number, stopped: number, stoppedTotal: number): ListCounts => ({ active, waiting, stopped, stoppedTotal });
  const was = c(20, 1980, 5, 5);
  const cases: Array<[string, ListCounts | null, ListCounts, number, boolean, ListName[]]> = [
    ['first reading', null, was, 0, false, ['waiting', 'stopped']],
    ['nothing changed', was, c(20, 1980, 5, 5), 1000, false, []],
    ['the page acted', was, c(20, 1980, 5, 5), 1000, true, ['waiting', 'stopped']],
    ['now and then', was, c(20, 1980, 5, 5), FULL_READ_MS, false, ['waiting', 'stopped']],
    ['a task was added', was, c(20, 1981, 5, 5), 1000, false, ['waiting']],
    ['a running task finished, a waiting one started', was, c(20, 1979, 6, 6), 1000, false, ['waiting', 'stopped']],
    ['a running task finished, nothing waits', was, c(19, 1980, 6, 6), 1000, false, ['waiting', 'stopped']],
    ['one finished into a full stopped list', was, c(20, 1979, 5, 6), 1000, false, ['waiting', 'stopped']],
    ['a result was removed', was, c(20, 1980, 4, 5), 1000, false, ['stopped']],
  ];
  for (const [what, before, now, since, forced, expected] of cases) assert.deepEqual(listsDue(before, now, since, forced), expected, what);
});

test('planStatic: torrents by name, other tasks by their files', () => {
  assert.deepEqual(planStatic([{ gid: 'a', bt: true }, { gid: 'b', bt: false }, { gid: 'm', bt: true, small: true }]), [
    { methodName: 'aria2.tellStatus', params: ['a', ['bittorrent']] },
    { methodName: 'aria2.tellStatus', params: ['b', ['files']] },
    { methodName: 'aria2.tellStatus', params: ['m', ['bittorrent', 'files']] },
  ]);
  assert.deepEqual(planStatic([]), []);
});

test('nextDelay: slower when idle, paused when hidden', () => {
  const cases: Array<[number, boolean, boolean, number]> = [
    [1, true, false, 1000], [1, false, false, 4000], [0.1, true, false, 500], [2, false, false, 8000], [1, true, true, -1],
  ];
  for (const [interval, active, hidden, expected] of cases) assert.equal(nextDelay(interval, active, hidden), expected);
});
