// The right-click menu of the task list: what applies to the chosen tasks.
// Other parts of the page add entries with addRowMenuItem (for example the
// host program's "打开文件"); an entry whose available() says no is left out,
// so items that need the host program vanish in a plain browser:
//
//   addRowMenuItem({ name: 'openFile', label: '打开文件', after: 'copyMagnet', inDetails: true,
//     available: hostAvailable, enabled: (chosen) => chosen.length === 1,
//     run: (chosen, client, changed) => { … } });
import { Task } from '../model/tasks';
import { RpcClient } from '../rpc/client';
import { MenuItem } from '../views/menu';
import { ActionName } from '../views/shell';
import { actionEnabled } from './actionState';

export interface RowMenuEntry {
  /** A stable name, set as data-action on the item. */
  name: string;
  label: string;
  /** `changed` asks for a refresh soon, after the entry changed tasks in the engine. */
  run(chosen: Task[], client: RpcClient, changed: () => void): void;
  enabled?(chosen: Task[]): boolean;
  available?(): boolean;
  separatorBefore?: boolean;
  /** Also offered as a button in the detail pane's header, for the task shown there. */
  inDetails?: boolean;
  /** The built-in item this one follows; at the end when missing or unknown. */
  after?: string;
}

const BUILT_IN: Array<[ActionName, string, boolean]> = [
  // action, label, separator before
  ['resume', '开始', false], ['pause', '暂停', false], ['stopSeeding', '停止做种', false],
  ['remove', '删除任务…', true], ['retry', '重试', false],
  ['top', '移到队首', true], ['bottom', '移到队尾', false],
  ['copyLinks', '复制下载链接', true], ['copyMagnet', '复制磁力链接', false],
  ['taskOptions', '任务设置…', true], ['details', '查看详情', false],
];

const added: RowMenuEntry[] = [];

export function addRowMenuItem(entry: RowMenuEntry): void {
  added.push(entry);
}

/** The entries others added, for the detail pane. */
export function addedRowMenuItems(): RowMenuEntry[] {
  return added.slice();
}

/** The menu for the chosen tasks: the built-in actions with the added entries in their places. */
export function rowMenuItems(chosen: Task[], client: RpcClient, act: (a: ActionName) => void, changed: () => void = () => undefined): MenuItem[] {
  const items: MenuItem[] = [];
  const push = (e: RowMenuEntry) => items.push({
    label: e.label, name: e.name, separatorBefore: e.separatorBefore,
    available: e.available, enabled: e.enabled ? () => (e.enabled as (c: Task[]) => boolean)(chosen) : undefined,
    action: () => e.run(chosen, client, changed),
  });
  const known = BUILT_IN.map((b) => b[0] as string);
  for (const [action, label, separatorBefore] of BUILT_IN) {
    items.push({ label, name: action, separatorBefore, enabled: () => actionEnabled(action, chosen), action: () => act(action) });
    for (const e of added) if (e.after === action) push(e);
  }
  for (const e of added) if (!e.after || known.indexOf(e.after) < 0) push(e);
  return items;
}
