// Decides what one refresh asks the engine for: a single system.multicall with
// only the lists and keys the visible view and the open detail tab need.
import { MulticallEntry } from '../rpc/client';

export type ViewName = 'all' | 'active' | 'waiting' | 'complete' | 'error';
export type DetailTab = 'overview' | 'files' | 'peers' | 'servers' | 'trackers' | 'pieces' | 'chart';

export interface PlanInput {
  view: ViewName;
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

const BASE_KEYS = ['gid', 'status', 'totalLength', 'completedLength', 'infoHash'];
const SPEED_KEYS = ['downloadSpeed', 'uploadSpeed', 'connections', 'numSeeders'];
const STOPPED_KEYS = ['errorCode'];

export function listKeys(list: 'active' | 'waiting' | 'stopped'): string[] {
  if (list === 'active') return BASE_KEYS.concat(SPEED_KEYS);
  if (list === 'waiting') return BASE_KEYS;
  return BASE_KEYS.concat(STOPPED_KEYS);
}

export function listsForView(view: ViewName): Array<'active' | 'waiting' | 'stopped'> {
  switch (view) {
    case 'all': return ['active', 'waiting', 'stopped'];
    case 'active': return ['active'];
    case 'waiting': return ['waiting'];
    case 'complete':
    case 'error': return ['stopped'];
  }
}

export function detailKeys(tab: DetailTab, isBt: boolean, filesDue: boolean): string[] {
  const keys = ['gid', 'status', 'dir', 'totalLength', 'completedLength', 'uploadLength', 'downloadSpeed', 'uploadSpeed',
    'connections', 'numSeeders', 'errorCode', 'errorMessage', 'infoHash', 'pieceLength', 'numPieces', 'followedBy',
    'following', 'belongsTo', 'verifiedLength'];
  if (tab === 'files' && filesDue) keys.push('files');
  // The overview shows a torrent's comment and creation date; the trackers tab its announce list.
  if ((tab === 'trackers' || tab === 'overview') && isBt) keys.push('bittorrent');
  if (tab === 'pieces') keys.push('bitfield');
  return keys;
}

export function planRefresh(input: PlanInput): Plan {
  const calls: MulticallEntry[] = [];
  const slots: { [slot: string]: number } = {};
  const add = (slot: SlotName, methodName: string, params: unknown[]) => {
    slots[slot] = calls.length;
    calls.push({ methodName, params });
  };
  add('global', 'aria2.getGlobalStat', []);
  for (const list of listsForView(input.view)) {
    if (list === 'active') add('active', 'aria2.tellActive', [listKeys('active')]);
    else if (list === 'waiting') add('waiting', 'aria2.tellWaiting', [0, ALL, listKeys('waiting')]);
    else add('stopped', 'aria2.tellStopped', [0, ALL, listKeys('stopped')]);
  }
  if (input.detailGid) {
    add('detail', 'aria2.tellStatus', [input.detailGid, detailKeys(input.detailTab, input.detailIsBt, input.detailFilesDue)]);
    if (input.detailTab === 'peers' && input.detailIsBt) add('peers', 'aria2.getPeers', [input.detailGid]);
    if (input.detailTab === 'servers' && !input.detailIsBt) add('servers', 'aria2.getServers', [input.detailGid]);
  }
  return { calls, slots };
}

/**
 * Reads of the data that names tasks, once per task: a torrent's name is in
 * "bittorrent" (its file list may be huge), other tasks are named by their files.
 */
export function planStatic(need: Array<{ gid: string; bt: boolean }>): MulticallEntry[] {
  return need.map((s) => ({ methodName: 'aria2.tellStatus', params: [s.gid, s.bt ? ['bittorrent'] : ['files']] }));
}

/** Milliseconds until the next refresh: the chosen interval while anything moves, slower when idle. */
export function nextDelay(intervalSeconds: number, anyActive: boolean, hidden: boolean): number {
  if (hidden) return -1; // paused until the page is visible again
  const base = Math.max(500, intervalSeconds * 1000);
  return anyActive ? base : Math.max(base * 4, 4000);
}
