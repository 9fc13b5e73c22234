// The editor for all of aria2's global options, grouped, checked before sending.
//
//  ┌ 全局设置 ─────────────────────────────────────┐
//  │ aria2 1.36.0 · BitTorrent, Metalink, ...         │
//  │ [基本][速度与连接][HTTP/FTP][BitTorrent]...      │
//  │ 下载目录            dir        [/downloads    ]  │
//  │ ...                                              │
//  │ [保存会话]                       [取消] [应用]   │
//  └──────────────────────────────────────────────────┘
import { Dialog } from './dialog';
import { el, input, clear } from '../views/dom';
import { GROUPS, OptionSpec, isChangeable, specFor, validateOption } from '../model/options';

export interface GlobalOptionsHooks {
  version: string;
  features: string[];
  options: { [name: string]: string };
  apply(changes: { [name: string]: string }): Promise<string>; // '' on success, else an error text
  saveSession(): Promise<string>;
}

interface Editor {
  spec: OptionSpec;
  original: string;
  read(): string;
  error: HTMLElement;
}

function makeControl(spec: OptionSpec, value: string): { node: HTMLElement; read: () => string } {
  const t = spec.type;
  if (t.kind === 'bool' || t.kind === 'enum') {
    const s = el('select');
    const values = t.kind === 'bool' ? ['true', 'false'] : t.values.slice();
    if (values.indexOf(value) < 0) values.unshift(value);
    for (const v of values) {
      const o = el('option', '', v);
      o.value = v;
      s.appendChild(o);
    }
    s.value = value;
    return { node: s, read: () => s.value };
  }
  const i = input('text', value);
  return { node: i, read: () => i.value };
}

export function openGlobalOptionsDialog(hooks: GlobalOptionsHooks): void {
  const d = new Dialog('全局设置', 'dialog-wide');
  d.body.appendChild(el('div', 'engine-version', 'aria2 ' + hooks.version + (hooks.features.length ? ' · ' + hooks.features.join('、') : '')));
  const tabs = el('div', 'tabs');
  const pane = el('div', 'options-pane');
  d.body.appendChild(tabs);
  d.body.appendChild(pane);
  const status = el('div', 'form-error');
  d.body.appendChild(status);

  const groups = GROUPS.concat(['其他']);
  const byGroup: { [group: string]: Editor[] } = {};
  const pages: { [group: string]: HTMLElement } = {};
  for (const g of groups) {
    byGroup[g] = [];
    pages[g] = el('div', 'options-page');
  }
  const names = Object.keys(hooks.options).sort();
  for (const name of names) {
    const spec = specFor(name);
    const value = hooks.options[name];
    const control = makeControl(spec, value);
    const row = el('div', 'option-row');
    const label = el('div', 'option-label');
    label.appendChild(el('span', 'option-title', spec.label || name));
    label.appendChild(el('span', 'option-name', name));
    const error = el('span', 'option-error');
    row.appendChild(label);
    row.appendChild(control.node);
    row.appendChild(error);
    if (!isChangeable(name)) {
      (control.node as HTMLInputElement).disabled = true;
      row.title = '此选项只能在 aria2 启动时设置';
    }
    // Checked at the field as the user types; the apply button checks all again.
    control.node.addEventListener('input', () => {
      const v = control.read().trim();
      const problem = v === value ? '' : validateOption(spec, v);
      error.textContent = problem;
      control.node.classList.toggle('invalid', problem !== '');
    });
    byGroup[spec.group].push({ spec, original: value, read: control.read, error });
    pages[spec.group].appendChild(row);
  }

  const tabButtons: HTMLElement[] = [];
  const select = (g: string) => {
    clear(pane);
    pane.appendChild(pages[g]);
    for (const b of tabButtons) b.classList.toggle('active', b.textContent === g);
  };
  for (const g of groups) {
    if (byGroup[g].length === 0) continue;
    const b = el('button', 'tab', g);
    b.type = 'button';
    b.addEventListener('click', () => select(g));
    tabButtons.push(b);
    tabs.appendChild(b);
  }
  select(GROUPS[0]);

  const saveButton = el('button', 'btn dialog-left', '保存会话');
  saveButton.type = 'button';
  saveButton.addEventListener('click', () => {
    hooks.saveSession().then((err) => {
      status.textContent = err ? '保存会话失败：' + err : '会话已保存';
    });
  });
  d.footer.appendChild(saveButton);
  d.addButton('取消', () => d.close());
  d.addButton('应用', () => {
    const changes: { [name: string]: string } = {};
    let bad = 0;
    for (const g of groups) {
      for (const e of byGroup[g]) {
        const v = e.read().trim();
        if (v === e.original) {
          e.error.textContent = '';
          continue;
        }
        const problem = validateOption(e.spec, v);
        e.error.textContent = problem;
        if (problem) {
          if (bad === 0) select(g);
          bad++;
        } else {
          changes[e.spec.name] = v;
        }
      }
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
