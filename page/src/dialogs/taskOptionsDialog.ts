// Options of running or waiting tasks, changed while they run
// (aria2.changeOption): speed limits, connections and split, and for torrents
// the seed ratio and time. Each number is checked at its field as it is typed.
//
//  ┌ 任务设置 ─────────────────────────────┐
//  │ 下载限速      [0     ]                 │
//  │ 上传限速      [0     ]                 │
//  │ 每服务器连接数 [1     ]                 │
//  │ 分段数        [5     ]                 │
//  │ 做种分享率    [1.0   ]   (BT only)     │
//  │ 做种时间（分）[      ]   (BT only)     │
//  │                        [取消] [应用]   │
//  └────────────────────────────────────────┘
import { Dialog } from './dialog';
import { el, input, labeled } from '../views/dom';
import { specFor, validateOption } from '../model/options';

export interface TaskOptionsHooks {
  /** What the dialog is for: one name, or "3 个任务". */
  title: string;
  /** The first chosen task's present options. */
  options: { [name: string]: string };
  bt: boolean;
  apply(changes: { [name: string]: string }): Promise<string>; // '' on success, else an error text
}

const FIELDS: Array<[string, string, boolean]> = [
  // option, label, BitTorrent only
  ['max-download-limit', '下载限速', false],
  ['max-upload-limit', '上传限速', false],
  ['max-connection-per-server', '每服务器连接数', false],
  ['split', '分段数', false],
  ['seed-ratio', '做种分享率', true],
  ['seed-time', '做种时间（分钟）', true],
];

const HINTS: { [name: string]: string } = {
  'max-download-limit': '0 为不限，如 500K、2M', 'max-upload-limit': '0 为不限，如 500K',
  'max-connection-per-server': '1 到 16', split: '1 到 1000', 'seed-ratio': '0 为一直做种，如 1.0', 'seed-time': '留空则只按分享率',
};

export function openTaskOptionsDialog(hooks: TaskOptionsHooks): void {
  const d = new Dialog('任务设置：' + hooks.title, 'dialog-small dialog-task-options');
  const editors: Array<{ name: string; control: HTMLInputElement; original: string; error: HTMLElement }> = [];
  for (const [name, label, btOnly] of FIELDS) {
    if (btOnly && !hooks.bt) continue;
    const original = hooks.options[name] || '';
    const control = input('text', original, HINTS[name]);
    control.setAttribute('data-option', name);
    control.title = HINTS[name];
    const row = labeled(label, control);
    const error = el('span', 'field-error');
    error.setAttribute('data-error-for', name);
    row.appendChild(error);
    d.body.appendChild(row);
    const editor = { name, control, original, error };
    control.addEventListener('input', () => check(editor));
    editors.push(editor);
  }
  const status = el('div', 'form-error');
  d.body.appendChild(status);
  function check(e: { name: string; control: HTMLInputElement; original: string; error: HTMLElement }): string {
    const v = e.control.value.trim();
    const problem = v === e.original || v === '' ? '' : validateOption(specFor(e.name), v);
    e.error.textContent = problem;
    e.error.title = problem;
    e.control.classList.toggle('invalid', problem !== '');
    return problem;
  }
  d.addButton('取消', () => d.close());
  d.addButton('应用', () => {
    const changes: { [name: string]: string } = {};
    let bad = 0;
    for (const e of editors) {
      if (check(e)) bad++;
      const v = e.control.value.trim();
      if (v !== '' && v !== e.original) changes[e.name] = v;
    }
    if (bad > 0) {
      status.textContent = '有 ' + bad + ' 项设置不正确，请修改后再应用';
      return;
    }
    if (Object.keys(changes).length === 0) {
      d.close();
      return;
    }
    hooks.apply(changes).then((err) => {
      if (err) status.textContent = '应用失败：' + err;
      else d.close();
    });
  }, true);
  d.open();
}
