// The page's fixed frame: tool bar, side bar with views and global speed,
// the main area (list and details) and the status bar.
import { el, button } from './dom';
import { ViewName } from '../model/planner';
import { VIEW_LABELS } from '../strings';

export type ActionName =
  | 'new' | 'resume' | 'pause' | 'remove' | 'retry' | 'resumeAll' | 'pauseAll' | 'purge'
  | 'top' | 'up' | 'down' | 'bottom' | 'copyLinks' | 'copyMagnet' | 'details' | 'theme' | 'global' | 'connection' | 'refresh';

const TOOLBAR: Array<Array<[ActionName, string, string]>> = [
  [['new', '新建', '新建下载（Ctrl+N）']],
  [['resume', '开始', '继续选中的任务（空格）'], ['pause', '暂停', '暂停选中的任务（空格）'], ['remove', '删除', '删除选中的任务（Delete）'], ['retry', '重试', '重新下载失败或已删除的任务']],
  [['resumeAll', '全部开始', '继续所有任务'], ['pauseAll', '全部暂停', '暂停所有任务'], ['purge', '清除已结束', '清除已完成、出错和已删除的记录']],
  [['top', '⤒', '移到队首'], ['up', '↑', '上移'], ['down', '↓', '下移'], ['bottom', '⤓', '移到队尾']],
  [['copyLinks', '复制链接', '复制下载链接'], ['copyMagnet', '复制磁力', '复制磁力链接']],
];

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
  dropHint: HTMLElement;
}

export function buildShell(onAction: (a: ActionName) => void, onView: (v: ViewName) => void, onLimits: () => void): Shell {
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
  toolbar.appendChild(search);
  const right = el('div', 'tool-group tool-right');
  for (const [name, label, title] of [['theme', '◐', '切换明暗主题'], ['global', '全局设置', 'aria2 全局选项'], ['connection', '连接设置', 'RPC 地址与密钥']] as Array<[ActionName, string, string]>) {
    const b = button(label, () => onAction(name), 'btn', title);
    b.setAttribute('data-action', name);
    actionButtons[name] = b;
    right.appendChild(b);
  }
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
    b.addEventListener('click', () => onView(v));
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
  downLimit.setAttribute('data-limit', 'down');
  const upLimit = el('input', 'limit');
  upLimit.placeholder = '上传，如 500K';
  upLimit.setAttribute('data-limit', 'up');
  const limitError = el('div', 'form-error');
  side.appendChild(downLimit);
  side.appendChild(upLimit);
  const apply = button('应用限速', onLimits, 'btn btn-small');
  apply.setAttribute('data-action', 'limits');
  side.appendChild(apply);
  side.appendChild(limitError);

  const main = el('main', 'main');
  const problem = el('div', 'problem');
  problem.style.display = 'none';
  const problemTitle = el('strong', 'problem-title');
  const problemAdvice = el('span', 'problem-advice');
  problem.appendChild(problemTitle);
  problem.appendChild(problemAdvice);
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
  return {
    root, main, search, sortSelect, viewCounts, viewButtons, chart, downLimit, upLimit, limitError, connState, problem, problemTitle,
    problemAdvice, warning, globalDown, globalUp, counts, version, actionButtons, dropHint,
  };
}
