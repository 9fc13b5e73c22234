// Whether an action would do anything for the chosen tasks, so its button and
// menu item can be greyed when it would not.
import { Task } from '../model/tasks';
import { ActionName } from '../views/shell';
import { canRetry } from './queue';

const running = (t: Task) => t.status === 'active' || t.status === 'waiting';
const queued = (t: Task) => t.status === 'waiting' || t.status === 'paused';
const seeding = (t: Task) => t.status === 'active' && t.seeder;
const changeable = (t: Task) => t.status === 'active' || t.status === 'waiting' || t.status === 'paused';

export function actionEnabled(action: ActionName, chosen: Task[]): boolean {
  switch (action) {
    case 'pause': return chosen.some(running);
    case 'resume': return chosen.some((t) => t.status === 'paused');
    case 'remove':
    case 'copyLinks':
    case 'details': return chosen.length > 0;
    case 'retry': return chosen.some(canRetry);
    case 'top':
    case 'up':
    case 'down':
    case 'bottom': return chosen.some(queued);
    case 'copyMagnet': return chosen.some((t) => t.infoHash !== '');
    case 'stopSeeding': return chosen.some(seeding);
    case 'taskOptions': return chosen.some(changeable);
    default: return true;
  }
}
