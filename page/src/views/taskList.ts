// The virtualised task list: a fixed pool of row elements, each built once and
// rebound to whichever task scrolls into its place; only changed text is written.
// Columns fit the list's width: the name takes what is free, less important
// columns give way as the window narrows, and the status never does. The user
// turns columns on and off (right-click on the header) and drags their widths.
import { Task, SortKey } from '../model/tasks';
import { ColumnPref } from '../model/prefs';
import { el, setText } from './dom';
import { openMenu, MenuItem } from './menu';
import { formatBytes, formatDuration, formatPercent, formatSpeed, progressRatio, remainingSeconds } from '../format';
import { STATUS_LABELS, SEEDING_LABEL, METADATA_LABEL, METADATA_NAME } from '../strings';
import { explainError, describeError } from '../model/taskErrors';

export const ROW_HEIGHT = 30;
// Room kept for the vertical scroll bar.
const SCROLLBAR = 14;
const MIN_WIDTH = 40;

export interface ColumnDef {
  key: string;
  label: string;
  width: number;
  sort?: SortKey;
  /** Columns with the lowest number give way first when the list is narrow; 0 never does. */
  priority: number;
  title?: string;
}

export const COLUMNS: ColumnDef[] = [
  { key: 'name', label: '名称', width: 150, sort: 'name', priority: 0 },
  { key: 'size', label: '大小', width: 76, sort: 'size', priority: 4 },
  { key: 'progress', label: '进度', width: 120, sort: 'progress', priority: 5 },
  { key: 'down', label: '速度', width: 84, sort: 'speed', priority: 6, title: '下载速度；做种时为上传速度' },
  { key: 'up', label: '上传速度', width: 84, priority: 1 },
  { key: 'eta', label: '剩余时间', width: 76, priority: 3, title: '剩余时间；做种时为分享率' },
  { key: 'peers', label: '连接', width: 64, priority: 2, title: '连接数；BT 任务为 连接/种子' },
  { key: 'status', label: '状态', width: 120, priority: 0 },
];

/**
 * Which columns show and how wide, for a list of the given width: the user's
 * widths where set, columns the user turned off left out, then the least
 * important ones dropped until the name keeps its minimum. Pure, for tests.
 */
export function fitColumns(width: number, prefs: { [key: string]: ColumnPref }): { [key: string]: number } {
  const shown = COLUMNS.filter((c) => c.priority === 0 || !(prefs[c.key] && prefs[c.key].hidden));
  const widthOf = (c: ColumnDef) => (prefs[c.key] && prefs[c.key].width) || c.width;
  const total = () => shown.reduce((sum, c) => sum + widthOf(c), 0);
  while (total() > width) {
    let drop = -1;
    for (let i = 0; i < shown.length; i++) {
      if (shown[i].priority > 0 && (drop < 0 || shown[i].priority < shown[drop].priority)) drop = i;
    }
    if (drop < 0) break;
    shown.splice(drop, 1);
  }
  const out: { [key: string]: number } = {};
  for (const c of shown) out[c.key] = widthOf(c);
  // The name takes the rest of the width.
  out.name = Math.max(widthOf(COLUMNS[0]), width - total() + widthOf(COLUMNS[0]));
  return out;
}

interface Row {
  root: HTMLElement;
  cells: { [key: string]: HTMLElement };
  bar: HTMLElement;
  percent: HTMLElement;
  gid: string;
  state: string;
  selected: boolean;
  width: string;
  top: number;
  nameTitle: string;
  statusTitle: string;
  layout: number;
}

export interface TaskListEvents {
  onRowClick(task: Task, index: number, event: MouseEvent): void;
  onRowDoubleClick(task: Task): void;
  onSort(key: SortKey): void;
  onContextMenu(task: Task, index: number, event: MouseEvent): void;
  /** The user changed which columns show or their widths. */
  onColumns(prefs: { [key: string]: ColumnPref }): void;
}

export class TaskList {
  readonly root: HTMLElement;
  private header: HTMLElement;
  private viewport: HTMLElement;
  private spacer: HTMLElement;
  private empty: HTMLElement;
  private rows: Row[] = [];
  private tasks: Task[] = [];
  private selection: Set<string> = new Set();
  private events: TaskListEvents;
  private renderQueued = false;
  private shownCount = -1;
  private scrollTop = 0;
  private viewportHeight = 0;
  private headerCells: { [key: string]: HTMLElement } = {};
  private prefs: { [key: string]: ColumnPref } = {};
  /** Widths of the shown columns; a column missing here is hidden. */
  private widths: { [key: string]: number } = {};
  /** Bumped on every new layout, so each row applies it once. */
  private layout = 0;
  private listWidth = 0;

  constructor(events: TaskListEvents) {
    this.events = events;
    this.root = el('section', 'task-list');
    this.header = el('div', 'list-header');
    for (const c of COLUMNS) {
      const cell = el('div', 'col col-' + c.key);
      cell.appendChild(el('span', 'col-label', c.label));
      cell.title = (c.title ? c.title + '。' : '') + (c.sort ? '点击排序，再次点击反向；' : '') + '右键选择显示的列';
      if (c.sort) {
        const key = c.sort;
        cell.classList.add('sortable');
        cell.addEventListener('click', () => this.events.onSort(key));
      }
      const grip = el('span', 'col-grip');
      grip.addEventListener('mousedown', (e) => this.startResize(c, e));
      grip.addEventListener('click', (e) => e.stopPropagation());
      cell.appendChild(grip);
      this.headerCells[c.key] = cell;
      this.header.appendChild(cell);
    }
    this.header.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      this.chooseColumns(e.clientX, e.clientY);
    });
    this.viewport = el('div', 'list-viewport');
    this.viewport.tabIndex = 0;
    this.spacer = el('div', 'list-spacer');
    this.empty = el('div', 'list-empty', '没有任务');
    this.viewport.appendChild(this.spacer);
    this.viewport.appendChild(this.empty);
    this.root.appendChild(this.header);
    this.root.appendChild(this.viewport);
    // Scroll position and sizes are read in their own events only: reading them
    // during a refresh would force a layout after the refresh's text writes.
    this.viewport.addEventListener('scroll', () => {
      this.scrollTop = this.viewport.scrollTop;
      this.queueRender();
    });
    window.addEventListener('resize', () => this.invalidateSize());
  }

  /** The user's column choices, as stored. */
  setColumnPrefs(prefs: { [key: string]: ColumnPref }): void {
    this.prefs = prefs;
    this.listWidth = 0;
    this.queueRender();
  }

  showSort(key: SortKey, descending: boolean): void {
    for (const c of COLUMNS) {
      const cell = this.headerCells[c.key];
      cell.classList.toggle('sorted', c.sort === key);
      cell.classList.toggle('descending', c.sort === key && descending);
    }
  }

  /** Greys the rows while the engine cannot be reached: they show the last state seen. */
  setStale(stale: boolean): void {
    this.root.classList.toggle('stale', stale);
    this.root.title = stale ? '与下载引擎的连接已断开：显示的是断开前的最后状态' : '';
  }

  setTasks(tasks: Task[], selection: Set<string>): void {
    this.tasks = tasks;
    this.selection = selection;
    // Style writes invalidate layout even when the value is the same: write on change only.
    if (this.shownCount !== tasks.length) {
      this.shownCount = tasks.length;
      this.spacer.style.height = tasks.length * ROW_HEIGHT + 'px';
      this.empty.style.display = tasks.length === 0 ? 'block' : 'none';
    }
    this.render();
  }

  /** The list's size changed (window resized, detail pane opened, closed or dragged). */
  invalidateSize(): void {
    this.viewportHeight = 0;
    this.listWidth = 0;
    this.queueRender();
  }

  /** Rows that fit in the visible part of the list. */
  pageRows(): number {
    return Math.max(1, Math.floor((this.viewport.clientHeight || ROW_HEIGHT) / ROW_HEIGHT));
  }

  /** Scrolls so the row at index is visible. */
  reveal(index: number): void {
    const top = index * ROW_HEIGHT;
    const vp = this.viewport;
    if (top < vp.scrollTop) vp.scrollTop = top;
    else if (top + ROW_HEIGHT > vp.scrollTop + vp.clientHeight) vp.scrollTop = top + ROW_HEIGHT - vp.clientHeight;
    this.scrollTop = vp.scrollTop;
  }

  focus(): void {
    this.viewport.focus();
  }

  /** Where a menu for the row at index opens: below its name, in window coordinates. */
  rowPoint(index: number): { x: number; y: number } {
    const r = this.viewport.getBoundingClientRect();
    const top = index * ROW_HEIGHT - this.viewport.scrollTop;
    return { x: r.left + 40, y: r.top + Math.max(0, Math.min(r.height - ROW_HEIGHT, top)) + ROW_HEIGHT };
  }

  private queueRender(): void {
    if (this.renderQueued) return;
    this.renderQueued = true;
    window.requestAnimationFrame(() => {
      this.renderQueued = false;
      this.render();
    });
  }

  private chooseColumns(x: number, y: number): void {
    const items: MenuItem[] = COLUMNS.filter((c) => c.priority > 0).map((c) => ({
      label: c.label,
      name: 'column-' + c.key,
      checked: () => !(this.prefs[c.key] && this.prefs[c.key].hidden),
      action: () => {
        const p = this.prefs[c.key] || { hidden: false, width: 0 };
        this.prefs[c.key] = { hidden: !p.hidden, width: p.width };
        this.columnsChanged();
      },
    }));
    items.push({
      label: '恢复默认列',
      name: 'columns-default',
      separatorBefore: true,
      action: () => {
        this.prefs = {};
        this.columnsChanged();
      },
    });
    openMenu(items, x, y);
  }

  private columnsChanged(): void {
    this.listWidth = 0;
    this.render();
    this.events.onColumns(this.prefs);
  }

  private startResize(c: ColumnDef, e: MouseEvent): void {
    e.preventDefault();
    e.stopPropagation();
    const startX = e.clientX;
    const start = this.widths[c.key] || c.width;
    const move = (m: MouseEvent) => {
      const width = Math.max(MIN_WIDTH, Math.min(1000, start + m.clientX - startX));
      const p = this.prefs[c.key] || { hidden: false, width: 0 };
      this.prefs[c.key] = { hidden: p.hidden, width: width };
      this.listWidth = 0;
      this.render();
    };
    const up = () => {
      document.removeEventListener('mousemove', move);
      document.removeEventListener('mouseup', up);
      this.events.onColumns(this.prefs);
    };
    document.addEventListener('mousemove', move);
    document.addEventListener('mouseup', up);
  }

  /** Fits the columns to the list's width, once per size change. */
  private fit(): void {
    const width = this.root.clientWidth;
    if (width === 0 || width === this.listWidth) return;
    this.listWidth = width;
    const widths = fitColumns(width - SCROLLBAR, this.prefs);
    this.widths = widths;
    this.layout++;
    for (const c of COLUMNS) this.applyWidth(this.headerCells[c.key], widths[c.key]);
  }

  private applyWidth(cell: HTMLElement, width: number | undefined): void {
    cell.style.display = width === undefined ? 'none' : '';
    if (width !== undefined) cell.style.width = width + 'px';
  }

  private makeRow(): Row {
    const root = el('div', 'row');
    const cells: { [key: string]: HTMLElement } = {};
    for (const c of COLUMNS) {
      cells[c.key] = el('div', 'col col-' + c.key);
      root.appendChild(cells[c.key]);
    }
    const track = el('div', 'bar');
    const bar = el('div', 'bar-fill');
    track.appendChild(bar);
    const percent = el('span', 'bar-text');
    cells.progress.appendChild(track);
    cells.progress.appendChild(percent);
    const row: Row = { root, cells, bar, percent, gid: '', state: '', selected: false, width: '', top: -1, nameTitle: '', statusTitle: '', layout: 0 };
    root.addEventListener('click', (e) => this.dispatch(row, e, 'click'));
    root.addEventListener('dblclick', (e) => this.dispatch(row, e, 'dbl'));
    root.addEventListener('contextmenu', (e) => {
      e.preventDefault();
      this.dispatch(row, e, 'menu');
    });
    this.viewport.appendChild(root);
    return row;
  }

  private dispatch(row: Row, event: MouseEvent, kind: string): void {
    const index = Math.round(row.top / ROW_HEIGHT);
    const task = this.tasks[index];
    if (!task || task.gid !== row.gid) return;
    if (kind === 'click') this.events.onRowClick(task, index, event);
    else if (kind === 'dbl') this.events.onRowDoubleClick(task);
    else this.events.onContextMenu(task, index, event);
  }

  render(): void {
    if (!this.listWidth) this.fit();
    if (!this.viewportHeight) this.viewportHeight = this.viewport.clientHeight;
    const height = this.viewportHeight || 600;
    const first = Math.max(0, Math.floor(this.scrollTop / ROW_HEIGHT) - 2);
    const count = Math.min(this.tasks.length - first, Math.ceil(height / ROW_HEIGHT) + 4);
    while (this.rows.length < count) this.rows.push(this.makeRow());
    for (let i = 0; i < this.rows.length; i++) {
      const row = this.rows[i];
      if (i < count) this.bind(row, this.tasks[first + i], first + i);
      else if (row.gid !== '') {
        row.root.style.display = 'none';
        row.gid = '';
      }
    }
  }

  private bind(row: Row, t: Task, index: number): void {
    if (row.gid === '') row.root.style.display = '';
    if (row.layout !== this.layout) {
      row.layout = this.layout;
      for (const c of COLUMNS) this.applyWidth(row.cells[c.key], this.widths[c.key]);
    }
    if (row.gid !== t.gid) {
      row.gid = t.gid;
      row.root.setAttribute('data-gid', t.gid);
    }
    const top = index * ROW_HEIGHT;
    if (row.top !== top) {
      row.top = top;
      row.root.style.top = top + 'px';
    }
    const selected = this.selection.has(t.gid);
    if (row.selected !== selected) {
      row.selected = selected;
      row.root.classList.toggle('selected', selected);
    }
    const seeding = t.status === 'active' && t.seeder;
    const state = seeding ? 'seeding' : t.status;
    if (row.state !== state) {
      if (row.state) row.root.classList.remove('st-' + row.state);
      row.state = state;
      row.root.classList.add('st-' + state);
    }
    const c = row.cells;
    const name = t.name || (t.metadata ? METADATA_NAME : t.gid);
    setText(c.name, name);
    const nameTitle = t.metadata ? name + '（' + METADATA_NAME + '）' : name;
    if (row.nameTitle !== nameTitle) {
      row.nameTitle = nameTitle;
      c.name.title = nameTitle;
    }
    setText(c.size, t.totalLength > 0 ? formatBytes(t.totalLength) : '-');
    const width = (progressRatio(t.completedLength, t.totalLength) * 100).toFixed(1) + '%';
    if (row.width !== width) {
      row.width = width;
      row.bar.style.width = width;
    }
    setText(row.percent, formatPercent(t.completedLength, t.totalLength));
    const active = t.status === 'active';
    if (seeding) {
      setText(c.down, '↑ ' + formatSpeed(t.uploadSpeed));
      setText(c.eta, '分享率 ' + shareRatio(t));
    } else {
      setText(c.down, active ? formatSpeed(t.downloadSpeed) : '');
      setText(c.eta, active ? formatDuration(remainingSeconds(t.totalLength, t.completedLength, t.downloadSpeed)) : '');
    }
    setText(c.up, active && (t.uploadSpeed > 0 || t.infoHash) ? formatSpeed(t.uploadSpeed) : '');
    setText(c.peers, active ? (t.infoHash ? t.connections + '/' + t.numSeeders : String(t.connections)) : '');
    let status: string;
    let statusTitle: string;
    if (t.status === 'error') {
      const why = explainError(t.errorCode, t.errorMessage);
      status = '出错：' + why.short;
      statusTitle = describeError(t.errorCode, t.errorMessage);
    } else if (seeding) {
      status = SEEDING_LABEL + ' ' + shareRatio(t);
      statusTitle = '下载已完成，正在上传给其他用户；分享率 ' + shareRatio(t) + '，上传 ' + formatSpeed(t.uploadSpeed);
    } else if (t.metadata && active) {
      status = METADATA_LABEL;
      statusTitle = '磁力链接：正在从其他用户处获取种子信息';
    } else {
      status = STATUS_LABELS[t.status] || t.status;
      statusTitle = status;
    }
    setText(c.status, status);
    if (row.statusTitle !== statusTitle) {
      row.statusTitle = statusTitle;
      c.status.title = statusTitle;
    }
  }
}

/** Uploaded over downloaded, two decimals; "-" before anything was downloaded. */
export function shareRatio(t: Task): string {
  return t.completedLength > 0 ? (t.uploadLength / t.completedLength).toFixed(2) : '-';
}
