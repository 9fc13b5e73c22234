// Decides what one refresh asks the engine for: a single system.multicall with
// the global figures, the running tasks, and the waiting and stopped lists only
// when they may have changed, plus what the open detail tab shows.
import { MulticallEntry } from '../rpc/client';
import { Aria2GlobalStat } from './types';

export type ViewName = 'all' | 'active' | 'waiting' | 'complete' | 'error';
export type DetailTab = 'overview' | 'files' | 'peers' | 'servers' | 'trackers' | 'pieces' | 'chart';
export type ListName = 'active' | 'waiting' | 'stopped';

export interface PlanInput {
  /** The lists to read besides the running tasks, which are read every time. */
  lists: ListName[];
  /** The task whose detail pane is open, if any. */
  detailGid: string | null;
  detailTab: DetailTab;
  detailIsBt: boolean;
  /** Whether the detail files list is due this round (huge torrents refresh it less often). */
  detailFilesDue: boolean;
}

export type SlotName = 'global' | 'active' | 'waiting' | 'stopped' | 'detail' | 'peers' | 'servers';

export interface Plan {
  calls: MulticallEntry[];
  slots: { [slot: string]: number };
}

// aria2 caps the stopped list by max-download-result; waiting is unbounded, so
// ask for "all" with a number far above any real queue.
export const ALL = 1000000;

/** The waiting and stopped lists are read again at least this often, for changes made by other programs. */
export const FULL_READ_MS = 15000;
/** The same while nothing runs. */
export const IDLE_FULL_READ_MS = 60000;

const BASE_KEYS = ['gid', 'status', 'totalLength', 'completedLength', 'infoHash'];
const ACTIVE_KEYS = ['uploadLength', 'downloadSpeed', 'uploadSpeed', 'connections', 'numSeeders', 'seeder'];
const STOPPED_KEYS = ['errorCode', 'errorMessage', 'followedBy'];

export function listKeys(list: ListName): string[] {
  if (list === 'active') return BASE_KEYS.concat(ACTIVE_KEYS);
  if (list === 'waiting') return BASE_KEYS;
  return BASE_KEYS.concat(STOPPED_KEYS);
}

/** The figures of getGlobalStat that tell whether a list changed. */
export interface ListCounts {
  active: number;
  waiting: number;
  stopped: number;
  stoppedTotal: number;
}

export function countsOf(stat: Aria2GlobalStat): ListCounts {
  const n = (v: string) => Number(v) || 0;
  return { active: n(stat.numActive), waiting: n(stat.numWaiting), stopped: n(stat.numStopped), stoppedTotal: n(stat.numStoppedTotal) };
}

/**
 * Which of the waiting and stopped lists must be read. A task moving between
 * lists changes the counts of both (a finished or removed one raises the stopped
 * total even when the stopped list is full), so unchanged counts mean unchanged
 * membership; a pause or a queue move made elsewhere keeps the counts and is
 * caught by the periodic full read. `before` null means nothing is known yet.
 */
export function listsDue(before: ListCounts | null, now: ListCounts, sinceFullMs: number, forced: boolean): ListName[] {
  if (!before || forced || sinceFullMs >= FULL_READ_MS) return ['waiting', 'stopped'];
  const out: ListName[] = [];
  const moved = before.active !== now.active;
  if (moved || before.waiting !== now.waiting) out.push('waiting');
  if (moved || before.stopped !== now.stopped || before.stoppedTotal !== now.stoppedTotal) out.push('stopped');
  return out;
}

export function listCall(list: ListName): MulticallEntry {
  if (list === 'active') return { methodName: 'aria2.tellActive', params: [listKeys('active')] };
  if (list === 'waiting') return { methodName: 'aria2.tellWaiting', params: [0, ALL, listKeys('waiting')] };
  return { methodName: 'aria2.tellStopped', params: [0, ALL, listKeys('stopped')] };
}

export function detailKeys(tab: DetailTab, isBt: boolean, filesDue: boolean): string[] {
  const keys = ['gid', 'status', 'dir', 'totalLength', 'completedLength', 'uploadLength', 'downloadSpeed', 'uploadSpeed',
    'connections', 'numSeeders', 'errorCode', 'errorMessage', 'infoHash', 'pieceLength', 'numPieces', 'followedBy',
    'following', 'belongsTo', 'verifiedLength', 'seeder'];
  if (tab === 'files' && filesDue) keys.push('files');
  // The overview shows a torrent's comment and creation date; the trackers tab its announce list.
  if ((tab === 'trackers' || tab === 'overview') && isBt) keys.push('bittorrent');
  if (tab === 'pieces') keys.push('bitfield');
  return keys;
}

export function planRefresh(input: PlanInput): Plan {
  const calls: MulticallEntry[] = [];
  const slots: { [slot: string]: number } = {};
  const add = (slot: SlotName, call: MulticallEntry) => {
    slots[slot] = calls.length;
    calls.push(call);
  };
  add('global', { methodName: 'aria2.getGlobalStat', params: [] });
  add('active', listCall('active'));
  for (const list of input.lists) if (list !== 'active') add(list, listCall(list));
  if (input.detailGid) {
    add('detail', { methodName: 'aria2.tellStatus', params: [input.detailGid, detailKeys(input.detailTab, input.detailIsBt, input.detailFilesDue)] });
    if (input.detailTab === 'peers' && input.detailIsBt) add('peers', { methodName: 'aria2.getPeers', params: [input.detailGid] });
    if (input.detailTab === 'servers' && !input.detailIsBt) add('servers', { methodName: 'aria2.getServers', params: [input.detailGid] });
  }
  return { calls, slots };
}

/**
 * Reads of the data that names tasks, once per task: a torrent's name is in
 * "bittorrent" (its file list may be huge), other tasks are named by their files;
 * a magnet still fetching its metadata has one placeholder file naming it.
 */
export function planStatic(need: Array<{ gid: string; bt: boolean; small?: boolean }>): MulticallEntry[] {
  return need.map((s) => ({
    methodName: 'aria2.tellStatus',
    params: [s.gid, s.bt ? (s.small ? ['bittorrent', 'files'] : ['bittorrent']) : ['files']],
  }));
}

/** Milliseconds until the next refresh: the chosen interval while anything moves, slower when idle. */
export function nextDelay(intervalSeconds: number, anyActive: boolean, hidden: boolean): number {
  if (hidden) return -1; // paused until the page is visible again
  const base = Math.max(500, intervalSeconds * 1000);
  return anyActive ? base : Math.max(base * 4, 4000);
}
