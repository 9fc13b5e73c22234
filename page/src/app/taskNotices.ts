// Who hears that a task finished or failed: the page's own notices, and
// whatever else registers (the host program's balloon, for example).
import { Task } from '../model/tasks';
import { TaskEvent } from '../model/taskEvents';

type Listener = (event: TaskEvent, task: Task) => void;

const listeners: Listener[] = [];

export function onTaskEvent(listener: Listener): void {
  listeners.push(listener);
}

export function tellTaskEvent(event: TaskEvent, task: Task): void {
  for (const l of listeners) {
    try {
      l(event, task);
    } catch (_e) {
      // One listener's fault must not keep the others from hearing it.
    }
  }
}
