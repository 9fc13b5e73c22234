// What happened to a task between two readings: it finished, failed, or (a
// magnet's first stage) fetched its metadata. Derived from the states the page
// reads, so it works over plain HTTP polling as well as with WebSocket
// notifications, and said once per task: a task first seen already finished
// (after a reconnect or a restart of the page) has no change to tell.
import { Task } from './tasks';

export type TaskEvent = 'complete' | 'error' | 'metadata';

/** A task's state for this purpose: its status, with a seeding torrent apart from a downloading one. */
export function stateOf(t: Task): string {
  return t.status === 'active' && t.seeder ? 'seeding' : t.status;
}

export class TaskEvents {
  private last = new Map<string, string>();
  private told = new Set<string>();

  /** Records the state just read; returns the event its change means, if any and not told before. */
  observe(gid: string, state: string, metadata: boolean): TaskEvent | null {
    const before = this.last.get(gid);
    this.last.set(gid, state);
    if (before === undefined || before === state) return null;
    if (before !== 'active' && before !== 'waiting' && before !== 'paused') return null;
    let event: TaskEvent | null = null;
    if (state === 'complete' || state === 'seeding') event = metadata ? 'metadata' : 'complete';
    else if (state === 'error') event = 'error';
    if (!event) return null;
    const key = gid + ' ' + event;
    if (this.told.has(key)) return null;
    this.told.add(key);
    return event;
  }

  /** Forgets tasks the engine no longer has. */
  forget(exists: (gid: string) => boolean): void {
    this.last.forEach((_s, gid) => {
      if (!exists(gid)) this.last.delete(gid);
    });
  }
}
