// The refresh loop: one system.multicall at a time, the next one scheduled
// after the previous answer (never overlapping), slower while nothing moves,
// stopped on a wrong secret until the user acts. The running tasks are read
// every time; the waiting and stopped lists, which can hold thousands of tasks,
// only when the engine's counts say they changed, after the page acted, and
// now and then for changes made by other programs.
import { RpcClient, MulticallOutcome } from '../rpc/client';
import { RpcError } from '../rpc/errors';
import { TaskStore, Task, StoreChange } from '../model/tasks';
import { ListName, ListCounts, planRefresh, planStatic, nextDelay, countsOf, listsDue, listCall, FULL_READ_MS, IDLE_FULL_READ_MS } from '../model/planner';
import { TaskEvents, TaskEvent, stateOf } from '../model/taskEvents';
import { Aria2GlobalStat, Aria2Peer, Aria2Server, Aria2Status } from '../model/types';
import { DetailsPane } from '../views/details';
import { probe } from './probe';

const STATIC_BATCH = 500;
// Huge file lists are read only every few refreshes while the files tab is open.
const BIG_FILE_LIST = 2000;

/** What the loop reads from and writes to; the controller provides it. */
export interface RefreshTarget {
  client(): RpcClient;
  /** Seconds between refreshes while something moves. */
  interval(): number;
  store(): TaskStore;
  details: DetailsPane;
  /** An answer arrived: the engine is reachable. */
  reached(): void;
  failed(error: RpcError): void;
  /** The engine's totals; `changed` says whether any task changed since the last reading. */
  showGlobal(stat: Aria2GlobalStat, changed: StoreChange): void;
  /** The tasks changed: draw the list again ('values': in the same order, unless the sort follows them). */
  tasksChanged(change: StoreChange): void;
  /** The open detail's task is gone. */
  detailGone(): void;
  /** A task finished, failed or fetched its metadata since the last reading. */
  taskEvent(event: TaskEvent, task: Task): void;
}

export class RefreshLoop {
  private target: RefreshTarget;
  private timer = 0;
  private inFlight = false;
  private again = false;
  private generation = 0;
  private stoppedOnAuth = false;
  private round = 0;
  private anyActive = false;
  /** The task status when the open detail pane last read the file list. */
  private detailStatus = '';
  /** The engine's list counts at the last reading; null before the first. */
  private counts: ListCounts | null = null;
  private lastFullRead = 0;
  /** Read every list next time: the page itself changed something. */
  private forced = true;
  private events = new TaskEvents();

  constructor(target: RefreshTarget) {
    this.target = target;
  }

  /** Refreshes at once, also after a wrong secret (the user asked). */
  now(): void {
    clearTimeout(this.timer);
    this.timer = 0;
    this.stoppedOnAuth = false;
    this.target.client().reconnectNow();
    this.run();
  }

  /** Refreshes shortly, so several changes in a row cost one refresh. */
  soon(): void {
    clearTimeout(this.timer);
    this.timer = window.setTimeout(() => this.run(), 50);
  }

  /** The page changed tasks in the engine: read every list at the next refresh, soon. */
  changed(): void {
    this.forced = true;
    this.soon();
  }

  /** Drops whatever is under way: its answer belongs to a connection that is gone. */
  reset(): void {
    clearTimeout(this.timer);
    this.timer = 0;
    this.counts = null;
    this.forced = true;
    this.generation++;
    this.inFlight = false;
    this.again = false;
    this.stoppedOnAuth = false;
  }

  /** A detail pane opened: its file list is read afresh. */
  detailOpened(): void {
    this.detailStatus = '';
  }

  private schedule(delay: number): void {
    clearTimeout(this.timer);
    this.timer = delay >= 0 ? window.setTimeout(() => this.run(), delay) : 0;
  }

  private async run(): Promise<void> {
    if (this.inFlight) {
      this.again = true;
      return;
    }
    if (document.hidden) return; // resumed by visibilitychange
    clearTimeout(this.timer);
    this.timer = 0;
    this.inFlight = true;
    const generation = this.generation;
    let delay = -1;
    try {
      await this.once();
      delay = nextDelay(this.target.interval(), this.anyActive || this.target.details.gid !== null, document.hidden);
    } catch (e) {
      if (generation !== this.generation) return;
      const error = e instanceof RpcError ? e : new RpcError('bad-response', String(e));
      this.target.failed(error);
      // A wrong secret is answered slowly on purpose: wait for the user instead of retrying.
      delay = error.kind === 'unauthorized' ? -1 : 2000;
      if (error.kind === 'unauthorized') this.stoppedOnAuth = true;
    } finally {
      if (generation === this.generation) {
        this.inFlight = false;
        if (this.again) {
          this.again = false;
          this.soon();
        } else if (!this.stoppedOnAuth) {
          this.schedule(delay);
        }
      }
    }
  }

  private async once(): Promise<void> {
    const t = this.target;
    const round = ++this.round;
    const d = t.details;
    const started = Date.now();
    // While nothing runs, what other programs change is looked for less often.
    const every = this.anyActive ? FULL_READ_MS : IDLE_FULL_READ_MS;
    const full = this.forced || this.counts === null || started - this.lastFullRead >= every;
    this.forced = false;
    const plan = planRefresh({
      lists: full ? ['waiting', 'stopped'] : [],
      detailGid: d.gid,
      detailTab: d.tab,
      detailIsBt: d.isBt,
      detailFilesDue: this.filesDue(round),
    });
    const generation = this.generation;
    const client = t.client();
    const out = await client.multicall(plan.calls);
    if (generation !== this.generation) return;
    const value = (slot: string): unknown => {
      const i = plan.slots[slot];
      if (i === undefined) return undefined;
      const o = out[i];
      if (!o.ok) throw o.error;
      return o.value;
    };
    const stat = value('global') as Aria2GlobalStat;
    const counts = countsOf(stat);
    const lists: { [list in ListName]?: Aria2Status[] } = {};
    for (const list of ['active', 'waiting', 'stopped'] as ListName[]) {
      const v = value(list);
      if (Array.isArray(v)) lists[list] = v as Aria2Status[];
    }
    const store = t.store();
    if (!full) {
      // The counts moved, or a running task left the running list: read where tasks went.
      let more = listsDue(this.counts, counts, 0, false);
      if (this.leftActive(store, lists.active || [])) more = ['waiting', 'stopped'];
      if (more.length > 0) {
        const extra = await client.multicall(more.map(listCall));
        if (generation !== this.generation) return;
        more.forEach((list, i) => {
          const o = extra[i];
          if (!o.ok) throw o.error;
          lists[list] = o.value as Aria2Status[];
        });
      }
    }
    this.counts = counts;
    if (lists.waiting && lists.stopped) this.lastFullRead = started;
    probe.listReads += (lists.waiting ? 1 : 0) + (lists.stopped ? 1 : 0);
    const t0 = window.performance.now();
    store.applyLists(lists);
    const changed = store.takeChanged();
    t.reached();
    t.showGlobal(stat, changed);
    this.anyActive = counts.active > 0;
    this.applyDetail(plan.slots, out);
    this.tell(store, lists);
    // Nothing moved (everything paused, say): the list on screen is still right.
    if (changed !== 'none') t.tasksChanged(changed);
    probe.applied(window.performance.now() - t0);
    // Names of new tasks, in batches, so a first look at thousands of tasks names them all at once.
    for (let batch = 0; batch < 4; batch++) {
      const need = store.needStatic(STATIC_BATCH);
      if (need.length === 0) break;
      probe.namesRead += need.length;
      const reads = await client.multicall(planStatic(need));
      if (generation !== this.generation) return;
      reads.forEach((r, i) => {
        if (r.ok) store.applyStatic(need[i].gid, r.value as Aria2Status);
        else store.applyStatic(need[i].gid, { gid: need[i].gid }); // gone meanwhile: do not ask again
      });
      t.tasksChanged(store.takeChanged());
      // A short batch read everything that was due; what is still unnamed waits for the next refresh.
      if (need.length < STATIC_BATCH) break;
    }
  }

  /** Whether a task the page saw running is missing from the running list just read. */
  private leftActive(store: TaskStore, active: Aria2Status[]): boolean {
    const now = new Set<string>();
    for (const s of active) now.add(s.gid);
    let left = false;
    store.tasks.forEach((task) => {
      if (task.list === 'active' && !now.has(task.gid)) left = true;
    });
    return left;
  }

  /** Compares each task just read with its last reading and reports what happened. */
  private tell(store: TaskStore, lists: { [list in ListName]?: Aria2Status[] }): void {
    for (const list of ['active', 'waiting', 'stopped'] as ListName[]) {
      for (const s of lists[list] || []) {
        const task = store.tasks.get(s.gid);
        if (!task) continue;
        // A finished task the engine follows with another (a magnet's metadata) is a first stage, not a download.
        const event = this.events.observe(task.gid, stateOf(task), task.metadata || task.followed);
        if (event) this.target.taskEvent(event, task);
      }
    }
    if (lists.active && lists.waiting && lists.stopped) this.events.forget((gid) => store.tasks.has(gid));
  }

  /**
   * The file list is read when the tab opens, then again only while the task
   * moves (a paused or finished task's files do not change); huge lists less often.
   */
  private filesDue(round: number): boolean {
    const d = this.target.details;
    if (!d.gid || d.fileCount === 0) return true;
    const t = this.target.store().tasks.get(d.gid);
    if (t && t.status !== 'active') return this.detailStatus !== t.status;
    return d.fileCount < BIG_FILE_LIST || round % 5 === 0;
  }

  private applyDetail(slots: { [slot: string]: number }, out: MulticallOutcome[]): void {
    const d = this.target.details;
    if (!d.gid || slots.detail === undefined) return;
    const o = out[slots.detail];
    if (!o.ok) {
      // The task is gone (removed or purged elsewhere).
      this.target.detailGone();
      return;
    }
    const s = o.value as Aria2Status;
    if (s.files) this.detailStatus = s.status || '';
    const answer = <T>(slot: number | undefined): T | null => {
      if (slot === undefined) return null;
      const r = out[slot];
      return r.ok ? (r.value as T) : null;
    };
    d.update(s, answer<Aria2Peer[]>(slots.peers), answer<Aria2Server[]>(slots.servers), this.target.store().seenAt(s.gid));
  }
}
