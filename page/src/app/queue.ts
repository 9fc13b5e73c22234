// Pure helpers for actions on several tasks at once.
import { Task } from '../model/tasks';
import { MulticallEntry } from '../rpc/client';

export type QueueMove = 'top' | 'up' | 'down' | 'bottom';

/**
 * changePosition calls that move the chosen waiting tasks and keep their order
 * among themselves. The engine runs a multicall's calls in order, so the order
 * of the calls decides the result.
 */
export function queueMoveCalls(chosen: Task[], move: QueueMove): MulticallEntry[] {
  const movable = chosen.filter((t) => t.status === 'waiting' || t.status === 'paused').sort((a, b) => a.queueOrder - b.queueOrder);
  const forward = move === 'up' || move === 'bottom';
  const ordered = forward ? movable : movable.slice().reverse();
  return ordered.map((t) => {
    const params: unknown[] =
      move === 'top' ? [t.gid, 0, 'POS_SET'] : move === 'bottom' ? [t.gid, 0, 'POS_END'] : [t.gid, move === 'up' ? -1 : 1, 'POS_CUR'];
    return { methodName: 'aria2.changePosition', params };
  });
}

/** Which call pauses, resumes or removes a task in its present state; null when none applies. */
export function pauseCall(t: Task): MulticallEntry | null {
  return t.status === 'active' || t.status === 'waiting' ? { methodName: 'aria2.pause', params: [t.gid] } : null;
}

export function resumeCall(t: Task): MulticallEntry | null {
  return t.status === 'paused' ? { methodName: 'aria2.unpause', params: [t.gid] } : null;
}

export function removeCall(t: Task): MulticallEntry {
  const stopped = t.status === 'complete' || t.status === 'error' || t.status === 'removed';
  return { methodName: stopped ? 'aria2.removeDownloadResult' : 'aria2.remove', params: [t.gid] };
}

export function canRetry(t: Task): boolean {
  return t.status === 'error' || t.status === 'removed';
}

/** Options of a finished task that may be given again to a new one. */
export function retryOptions(options: { [name: string]: string }): { [name: string]: string } {
  const out: { [name: string]: string } = {};
  for (const k of Object.keys(options)) {
    // A new task gets its own id; a paused start would surprise the user.
    if (k === 'gid' || k === 'pause') continue;
    out[k] = options[k];
  }
  return out;
}
