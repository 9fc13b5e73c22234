// The task model: one record per engine task, refreshed in place from the
// lists the planner asked for; names are read once per task and kept by gid.
import { Aria2File, Aria2Status, TaskStatus } from './types';
import { ViewName, ListName } from './planner';
import { baseName } from '../format';

export interface Task {
  gid: string;
  status: TaskStatus;
  totalLength: number;
  completedLength: number;
  uploadLength: number;
  downloadSpeed: number;
  uploadSpeed: number;
  connections: number;
  numSeeders: number;
  infoHash: string;
  errorCode: string;
  errorMessage: string;
  name: string;
  /** Order in which the page first saw the task: stands in for "time added", which aria2 does not report. */
  seen: number;
  /** Position in the engine's lists (active, then the waiting queue, then stopped). */
  queueOrder: number;
  /** The engine list the task was last seen in. */
  list: ListName;
  /** A BitTorrent task that has everything and only uploads. */
  seeder: boolean;
  /** A magnet's first stage, which fetches the torrent's metadata. */
  metadata: boolean;
  /** Finished and followed by a task the engine made from it (a magnet's or a .torrent link's torrent). */
  followed: boolean;
}

/** Where each list starts in the queue order, so a partial read keeps the order of the others. */
const LIST_BASE: { [list in ListName]: number } = { active: 0, waiting: 1e7, stopped: 2e7 };

const METADATA_PREFIX = '[METADATA]';

export interface StaticNeed {
  gid: string;
  bt: boolean;
  /** A torrent found without metadata: a magnet's first stage, whose file list is one placeholder. */
  small: boolean;
}

export type SortKey = 'queue' | 'name' | 'size' | 'progress' | 'speed' | 'added';

interface NameEntry {
  name: string;
  status: string;
  known: boolean;
  metadata: boolean;
  /** A torrent without metadata yet: read its placeholder file next time, which names it. */
  wantFiles: boolean;
}

function num(v: string | undefined): number {
  const n = v === undefined ? 0 : Number(v);
  return isFinite(n) ? n : 0;
}

/** The name a task shows: the torrent's name, else the first file's name, else its first URI. */
export function taskName(files: Aria2File[] | undefined, btName: string | undefined): string {
  if (btName) return btName;
  if (files && files.length > 0) {
    const f = files[0];
    if (f.path) return baseName(f.path);
    const uri = f.uris && f.uris.length > 0 ? f.uris[0].uri : '';
    if (uri) return decodedName(baseName(uri.split(/[?#]/)[0])) || uri;
  }
  return '';
}

/** A link's last part as a person reads it ("%E4%B8%AD.iso" -> "中.iso"); kept as it is when it is not valid UTF-8. */
function decodedName(part: string): string {
  try {
    return decodeURIComponent(part);
  } catch (_e) {
    return part;
  }
}

/** What decides where a task is listed (views, search, the sorts that do not move by themselves). */
function placeOf(t: Task): string {
  return t.status + '|' + t.list + '|' + t.queueOrder + '|' + t.name + '|' + t.totalLength + '|' + t.metadata;
}

/** The rest of what the list shows of a task. */
function valuesOf(t: Task): string {
  return t.completedLength + '|' + t.uploadLength + '|' + t.downloadSpeed + '|' + t.uploadSpeed + '|' + t.connections + '|' +
    t.numSeeders + '|' + t.infoHash + '|' + t.errorCode + '|' + t.errorMessage + '|' + t.seeder + '|' + t.followed;
}

/** What a reading changed: nothing, only figures shown in place, or where tasks are listed. */
export type StoreChange = 'none' | 'values' | 'places';

export function matchesView(task: Task, view: ViewName): boolean {
  switch (view) {
    case 'all': return true;
    case 'active': return task.status === 'active';
    case 'waiting': return task.status === 'waiting' || task.status === 'paused';
    case 'complete': return task.status === 'complete';
    case 'error': return task.status === 'error' || task.status === 'removed';
  }
}

export class TaskStore {
  readonly tasks = new Map<string, Task>();
  private names = new Map<string, NameEntry>();
  /** When (epoch seconds) and in which order the page first saw each task; kept across view changes. */
  private firstSeen = new Map<string, { order: number; at: number }>();
  private seenCounter = 0;
  /** What changed since takeChanged() was last asked. */
  private changed: StoreChange = 'places';

  /**
   * Says once what changed: with 'none' an idle refresh draws nothing; with
   * 'values' the list keeps its order and only rewrites figures.
   */
  takeChanged(): StoreChange {
    const c = this.changed;
    this.changed = 'none';
    return c;
  }

  private mark(c: StoreChange): void {
    if (c === 'places' || this.changed === 'none') this.changed = c;
  }

  /**
   * Applies the engine lists that were read this round. A task that sat in a
   * list that was read and is now in none of the lists read is gone; tasks of
   * lists not read stay as they were. Returns the gids that went.
   */
  applyLists(lists: { [list in ListName]?: Aria2Status[] }): string[] {
    const present = new Set<string>();
    const now = Date.now() / 1000;
    const read: ListName[] = [];
    for (const name of ['active', 'waiting', 'stopped'] as ListName[]) {
      const list = lists[name];
      if (!list) continue;
      read.push(name);
      for (let i = 0; i < list.length; i++) {
        const s = list[i];
        present.add(s.gid);
        this.applyOne(s, name, LIST_BASE[name] + i, now);
      }
    }
    const gone: string[] = [];
    this.tasks.forEach((t, gid) => {
      if (!present.has(gid) && read.indexOf(t.list) >= 0) gone.push(gid);
    });
    for (const gid of gone) this.tasks.delete(gid);
    if (gone.length > 0) this.mark('places');
    // With every list at hand, an absent task is gone for good: forget what was kept about it.
    if (read.length === 3) {
      this.names.forEach((_n, gid) => {
        if (!present.has(gid)) this.names.delete(gid);
      });
      this.firstSeen.forEach((_n, gid) => {
        if (!present.has(gid)) this.firstSeen.delete(gid);
      });
    }
    return gone;
  }

  private applyOne(s: Aria2Status, list: ListName, order: number, now: number): void {
    let t = this.tasks.get(s.gid);
    let seen = this.firstSeen.get(s.gid);
    if (!seen) {
      seen = { order: this.seenCounter++, at: now };
      this.firstSeen.set(s.gid, seen);
    }
    if (!t) {
      t = {
        gid: s.gid, status: 'waiting', totalLength: 0, completedLength: 0, uploadLength: 0, downloadSpeed: 0,
        uploadSpeed: 0, connections: 0, numSeeders: 0, infoHash: '', errorCode: '', errorMessage: '', name: '', seen: seen.order, queueOrder: 0,
        list, seeder: false, metadata: false, followed: false,
      };
      this.tasks.set(s.gid, t);
    }
    const place = placeOf(t);
    const values = valuesOf(t);
    t.status = s.status || t.status;
    t.list = list;
    t.totalLength = num(s.totalLength);
    t.completedLength = num(s.completedLength);
    t.uploadLength = num(s.uploadLength);
    t.downloadSpeed = num(s.downloadSpeed);
    t.uploadSpeed = num(s.uploadSpeed);
    t.connections = num(s.connections);
    t.numSeeders = num(s.numSeeders);
    t.infoHash = s.infoHash || '';
    t.errorCode = s.errorCode || '';
    t.errorMessage = s.errorMessage || '';
    t.seeder = s.seeder === 'true';
    t.followed = !!s.followedBy && s.followedBy.length > 0;
    t.queueOrder = order;
    const n = this.names.get(s.gid);
    t.name = n ? n.name : '';
    t.metadata = n ? n.metadata : false;
    if (placeOf(t) !== place) this.mark('places');
    else if (valuesOf(t) !== values) this.mark('values');
  }

  /** When the page first saw the task, in epoch seconds; 0 when unknown. */
  seenAt(gid: string): number {
    const s = this.firstSeen.get(gid);
    return s ? s.at : 0;
  }

  /**
   * Tasks whose name data must be read: new ones, those that started or ended
   * since the last read (a magnet's metadata, a restarted task), and active
   * ones whose name is still unknown.
   */
  needStatic(limit: number): StaticNeed[] {
    const out: StaticNeed[] = [];
    this.tasks.forEach((t) => {
      if (out.length >= limit) return;
      const n = this.names.get(t.gid);
      // A start or an end can change the name (the engine resolves it, a magnet gets its
      // metadata); pausing or queueing cannot, and "pause all" must not re-read thousands.
      const restated = !!n && n.status !== t.status && t.status !== 'waiting' && t.status !== 'paused' && t.status !== 'removed';
      if (!n || restated || (!n.known && (t.status === 'active' || n.wantFiles))) {
        // A torrent is named by its metadata (its file list may be huge, and a paused one
        // reports no size yet); only a magnet still without metadata has its one
        // placeholder file read, which carries its dn= name.
        out.push({ gid: t.gid, bt: t.infoHash !== '', small: !!n && n.wantFiles });
      }
    });
    return out;
  }

  applyStatic(gid: string, s: Aria2Status): void {
    const t = this.tasks.get(gid);
    const btName = s.bittorrent && s.bittorrent.info ? s.bittorrent.info.name : undefined;
    const first = s.files && s.files.length > 0 ? s.files[0].path || '' : '';
    const metadata = !btName && first.indexOf(METADATA_PREFIX) === 0;
    let name: string;
    if (metadata) {
      // "[METADATA]" followed by the magnet's dn=, or by its hash when it has none.
      const dn = first.slice(METADATA_PREFIX.length);
      name = t && dn.toLowerCase() === t.infoHash.toLowerCase() ? '' : dn;
    } else {
      name = taskName(s.files, btName);
      if (name === '' && t && t.infoHash) name = t.infoHash;
    }
    // A first URI stands in until the engine knows the file's real name.
    const known = !!btName || !!first;
    const wantFiles = !!t && t.infoHash !== '' && !btName && !s.files;
    this.names.set(gid, { name, status: t ? t.status : '', known, metadata, wantFiles });
    if (t) {
      t.name = name;
      t.metadata = metadata;
      this.mark('places');
    }
  }

  visible(view: ViewName, search: string, sort: SortKey, descending: boolean): Task[] {
    const needle = search.trim().toLowerCase();
    const out: Task[] = [];
    this.tasks.forEach((t) => {
      if (matchesView(t, view) && (needle === '' || t.name.toLowerCase().indexOf(needle) >= 0)) out.push(t);
    });
    out.sort(comparator(sort));
    if (descending) out.reverse();
    return out;
  }
}

export function comparator(sort: SortKey): (a: Task, b: Task) => number {
  const tie = (a: Task, b: Task) => a.queueOrder - b.queueOrder;
  switch (sort) {
    case 'name': return (a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : tie(a, b));
    case 'size': return (a, b) => a.totalLength - b.totalLength || tie(a, b);
    case 'progress': return (a, b) => ratio(a) - ratio(b) || tie(a, b);
    case 'speed': return (a, b) => a.downloadSpeed - b.downloadSpeed || a.uploadSpeed - b.uploadSpeed || tie(a, b);
    case 'added': return (a, b) => a.seen - b.seen;
    case 'queue': return tie;
  }
}

function ratio(t: Task): number {
  return t.totalLength > 0 ? t.completedLength / t.totalLength : 0;
}
