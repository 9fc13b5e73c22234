// The page's fixed frame: tool bar, side bar with views and global speed,
// the main area (list and details) and the status bar.
import { el, button } from './dom';
import { openMenu } from './menu';
import { ViewName } from '../model/planner';
import { VIEW_LABELS } from '../strings';

export type ActionName =
  | 'new' | 'resume' | 'pause' | 'remove' | 'retry' | 'resumeAll' | 'pauseAll' | 'purge'
  | 'top' | 'up' | 'down' | 'bottom' | 'copyLinks' | 'copyMagnet' | 'details' | 'theme' | 'global' | 'connection' | 'refresh'
  | 'taskOptions' | 'stopSeeding';

// The tool bar fits one row at the program's default width (825 px): the
// frequent actions as buttons, the rest in two drop-down menus.
const TOOLBAR: Array<Array<[ActionName, string, string]>> = [
  [['new', '新建', '新建下载（Ctrl+N）']],
  [['resume', '开始', '继续选中的任务（空格）'], ['pause', '暂停', '暂停选中的任务（空格）'], ['remove', '删除', '删除选中的任务（Delete）'], ['retry', '重试', '重新下载失败或已删除的任务']],
  [['top', '⤒', '移到队首'], ['up', '↑', '上移'], ['down', '↓', '下移'], ['bottom', '⤓', '移到队尾']],
];

export const MORE_MENU: Array<[ActionName, string, boolean]> = [
  // action, label, separator before
  ['resumeAll', '全部开始', false], ['pauseAll', '全部暂停', false], ['purge', '清除已结束的任务', false],
  ['copyLinks', '复制下载链接', true], ['copyMagnet', '复制磁力链接', false],
  ['taskOptions', '任务设置…', true], ['stopSeeding', '停止做种', false], ['details', '查看详情', false],
];

export const SETTINGS_MENU: Array<[ActionName, string, boolean]> = [
  ['global', '全局设置…', false], ['connection', '连接设置…', false], ['theme', '切换明暗主题', true],
];

export interface ShellHooks {
  onAction(a: ActionName): void;
  onView(v: ViewName): void;
  onLimits(): void;
  /** Whether an action would do anything now. */
  enabled(a: ActionName): boolean;
  /** An error text for a speed-limit field, '' when the value may be sent. */
  checkLimit(text: string): string;
}

export interface Shell {
  root: HTMLElement;
  main: HTMLElement;
  search: HTMLInputElement;
  sortSelect: HTMLSelectElement;
  viewCounts: { [view: string]: HTMLElement };
  viewButtons: { [view: string]: HTMLElement };
  chart: HTMLCanvasElement;
  downLimit: HTMLInputElement;
  upLimit: HTMLInputElement;
  limitError: HTMLElement;
  connState: HTMLElement;
  problem: HTMLElement;
  problemTitle: HTMLElement;
  problemAdvice: HTMLElement;
  warning: HTMLElement;
  globalDown: HTMLElement;
  globalUp: HTMLElement;
  counts: HTMLElement;
  version: HTMLElement;
  actionButtons: { [action: string]: HTMLButtonElement };
  applyLimits: HTMLButtonElement;
  dropHint: HTMLElement;
  /** Greys the buttons whose action would do nothing now. */
  updateButtons(): void;
  /** Checks both limit fields, marks the wrong one; true when both may be sent. */
  checkLimits(): boolean;
}

function menuButton(label: string, title: string, name: string, items: Array<[ActionName, string, boolean]>, hooks: ShellHooks): HTMLButtonElement {
  const b = button(label + ' ▾', () => {
    const r = b.getBoundingClientRect();
    openMenu(items.map(([action, text, separatorBefore]) => ({
      label: text, name: action, separatorBefore, enabled: () => hooks.enabled(action), action: () => hooks.onAction(action),
    })), r.left, r.bottom + 2);
  }, 'btn', title);
  b.setAttribute('data-menu', name);
  return b;
}

export function buildShell(hooks: ShellHooks): Shell {
  const onAction = hooks.onAction;
  const root = el('div', 'app');
  const toolbar = el('header', 'toolbar');
  const brand = el('span', 'brand', 'Larkspan');
  toolbar.appendChild(brand);
  const actionButtons: { [action: string]: HTMLButtonElement } = {};
  for (const group of TOOLBAR) {
    const g = el('div', 'tool-group');
    for (const [name, label, title] of group) {
      const b = button(label, () => onAction(name), name === 'new' ? 'btn btn-primary' : 'btn', title);
      b.setAttribute('data-action', name);
      actionButtons[name] = b;
      g.appendChild(b);
    }
    toolbar.appendChild(g);
  }
  const more = el('div', 'tool-group');
  more.appendChild(menuButton('更多', '全部开始、全部暂停、清除、复制链接、任务设置', 'more', MORE_MENU, hooks));
  toolbar.appendChild(more);
  const sortSelect = el('select', 'sort-select');
  sortSelect.title = '排序方式（再次点击列标题可反向）';
  for (const [value, label] of [['queue', '队列顺序'], ['added', '添加顺序'], ['name', '名称'], ['size', '大小'], ['progress', '进度'], ['speed', '速度']]) {
    const o = el('option', '', label);
    o.value = value;
    sortSelect.appendChild(o);
  }
  toolbar.appendChild(sortSelect);
  const search = el('input', 'search');
  search.type = 'search';
  search.placeholder = '按名称搜索';
  search.title = '按名称搜索（Ctrl+F）';
  toolbar.appendChild(search);
  const right = el('div', 'tool-group tool-right');
  right.appendChild(menuButton('设置', '全局设置、连接设置、明暗主题', 'settings', SETTINGS_MENU, hooks));
  toolbar.appendChild(right);

  const side = el('nav', 'sidebar');
  const viewCounts: { [view: string]: HTMLElement } = {};
  const viewButtons: { [view: string]: HTMLElement } = {};
  for (const v of ['all', 'active', 'waiting', 'complete', 'error'] as ViewName[]) {
    const b = el('button', 'view-button');
    b.type = 'button';
    b.setAttribute('data-view', v);
    b.appendChild(el('span', 'view-label', VIEW_LABELS[v]));
    const count = el('span', 'view-count', '');
    b.appendChild(count);
    b.addEventListener('click', () => hooks.onView(v));
    viewCounts[v] = count;
    viewButtons[v] = b;
    side.appendChild(b);
  }
  side.appendChild(el('div', 'side-title', '全局速度'));
  const chart = el('canvas', 'global-chart');
  side.appendChild(chart);
  side.appendChild(el('div', 'side-title', '全局限速'));
  const downLimit = el('input', 'limit');
  downLimit.placeholder = '下载，如 2M，0 为不限';
  downLimit.title = '全局下载限速：0 为不限，如 500K、2M、1.5M';
  downLimit.setAttribute('data-limit', 'down');
  const upLimit = el('input', 'limit');
  upLimit.placeholder = '上传，如 500K';
  upLimit.title = '全局上传限速：0 为不限，如 500K、2M';
  upLimit.setAttribute('data-limit', 'up');
  const limitError = el('div', 'form-error');
  side.appendChild(downLimit);
  side.appendChild(upLimit);
  const apply = button('应用限速', () => {
    if (checkLimits()) hooks.onLimits();
  }, 'btn btn-small');
  apply.setAttribute('data-action', 'limits');
  side.appendChild(apply);
  side.appendChild(limitError);
  // Checked as the user types, at the field: a wrong value is marked and never sent.
  const checkLimits = (): boolean => {
    let first = '';
    for (const field of [downLimit, upLimit]) {
      const problem = hooks.checkLimit(field.value);
      field.classList.toggle('invalid', problem !== '');
      field.setAttribute('aria-invalid', problem ? 'true' : 'false');
      if (problem && !first) first = (field === downLimit ? '下载限速' : '上传限速') + problem;
    }
    limitError.textContent = first;
    apply.disabled = first !== '';
    return first === '';
  };
  downLimit.addEventListener('input', checkLimits);
  upLimit.addEventListener('input', checkLimits);

  const main = el('main', 'main');
  const problem = el('div', 'problem');
  problem.style.display = 'none';
  const problemTitle = el('strong', 'problem-title');
  const problemAdvice = el('span', 'problem-advice');
  const problemText = el('div', 'problem-text');
  problemText.appendChild(problemTitle);
  problemText.appendChild(problemAdvice);
  problem.appendChild(problemText);
  const fix = button('连接设置', () => onAction('connection'), 'btn btn-small');
  const retry = button('重试', () => onAction('refresh'), 'btn btn-small');
  problem.appendChild(fix);
  problem.appendChild(retry);
  main.appendChild(problem);

  const status = el('footer', 'statusbar');
  const connState = el('span', 'conn-state', '正在连接…');
  const warning = el('span', 'warning');
  warning.style.display = 'none';
  const globalDown = el('span', 'global-down', '↓ -');
  const globalUp = el('span', 'global-up', '↑ -');
  const counts = el('span', 'counts');
  const version = el('span', 'version');
  status.appendChild(connState);
  status.appendChild(warning);
  status.appendChild(el('span', 'spacer'));
  status.appendChild(counts);
  status.appendChild(globalDown);
  status.appendChild(globalUp);
  status.appendChild(version);

  const body = el('div', 'body');
  body.appendChild(side);
  body.appendChild(main);
  root.appendChild(toolbar);
  root.appendChild(body);
  root.appendChild(status);
  const dropHint = el('div', 'drop-hint', '松开以添加种子或 Metalink 文件');
  root.appendChild(dropHint);
  const updateButtons = () => {
    for (const name of Object.keys(actionButtons)) {
      const on = hooks.enabled(name as ActionName);
      if (actionButtons[name].disabled === on) actionButtons[name].disabled = !on;
    }
  };
  return {
    root, main, search, sortSelect, viewCounts, viewButtons, chart, downLimit, upLimit, limitError, connState, problem, problemTitle,
    problemAdvice, warning, globalDown, globalUp, counts, version, actionButtons, applyLimits: apply, dropHint, updateButtons, checkLimits,
  };
}
