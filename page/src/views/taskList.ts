// The virtualised task list: a fixed pool of row elements, each built once and
// rebound to whichever task scrolls into its place; only changed text is written.
import { Task, SortKey } from '../model/tasks';
import { el, setText } from './dom';
import { formatBytes, formatDuration, formatPercent, formatSpeed, progressRatio, remainingSeconds } from '../format';
import { STATUS_LABELS, ERROR_CODES } from '../strings';

export const ROW_HEIGHT = 30;

interface Row {
  root: HTMLElement;
  name: HTMLElement;
  size: HTMLElement;
  bar: HTMLElement;
  percent: HTMLElement;
  down: HTMLElement;
  up: HTMLElement;
  eta: HTMLElement;
  peers: HTMLElement;
  status: HTMLElement;
  gid: string;
  state: string;
  selected: boolean;
  width: string;
  top: number;
  title: string;
}

const COLUMNS: Array<{ key: string; label: string; sort?: SortKey }> = [
  { key: 'name', label: '名称', sort: 'name' },
  { key: 'size', label: '大小', sort: 'size' },
  { key: 'progress', label: '进度', sort: 'progress' },
  { key: 'down', label: '下载速度', sort: 'speed' },
  { key: 'up', label: '上传速度' },
  { key: 'eta', label: '剩余时间' },
  { key: 'peers', label: '连接/种子' },
  { key: 'status', label: '状态' },
];

export interface TaskListEvents {
  onRowClick(task: Task, index: number, event: MouseEvent): void;
  onRowDoubleClick(task: Task): void;
  onSort(key: SortKey): void;
  onContextMenu(task: Task, index: number, event: MouseEvent): void;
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

  constructor(events: TaskListEvents) {
    this.events = events;
    this.root = el('section', 'task-list');
    this.header = el('div', 'list-header');
    for (const c of COLUMNS) {
      const cell = el('div', 'col col-' + c.key, c.label);
      if (c.sort) {
        const key = c.sort;
        cell.classList.add('sortable');
        cell.title = '点击排序，再次点击反向';
        cell.addEventListener('click', () => this.events.onSort(key));
      }
      this.headerCells[c.sort || c.key] = cell;
      this.header.appendChild(cell);
    }
    this.viewport = el('div', 'list-viewport');
    this.viewport.tabIndex = 0;
    this.spacer = el('div', 'list-spacer');
    this.empty = el('div', 'list-empty', '没有任务');
    this.viewport.appendChild(this.spacer);
    this.viewport.appendChild(this.empty);
    this.root.appendChild(this.header);
    this.root.appendChild(this.viewport);
    // Scroll position and height are read in their own events only: reading them
    // during a refresh would force a layout after the refresh's text writes.
    this.viewport.addEventListener('scroll', () => {
      this.scrollTop = this.viewport.scrollTop;
      this.queueRender();
    });
    window.addEventListener('resize', () => {
      this.viewportHeight = 0;
      this.queueRender();
    });
  }

  showSort(key: SortKey, descending: boolean): void {
    for (const k of Object.keys(this.headerCells)) {
      const cell = this.headerCells[k];
      cell.classList.toggle('sorted', k === key);
      cell.classList.toggle('descending', k === key && descending);
    }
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

  /** The list's height changed (detail pane opened or closed). */
  invalidateSize(): void {
    this.viewportHeight = 0;
    this.queueRender();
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

  private queueRender(): void {
    if (this.renderQueued) return;
    this.renderQueued = true;
    window.requestAnimationFrame(() => {
      this.renderQueued = false;
      this.render();
    });
  }

  private makeRow(): Row {
    const root = el('div', 'row');
    const cell = (key: string) => {
      const c = el('div', 'col col-' + key);
      root.appendChild(c);
      return c;
    };
    const name = cell('name');
    const size = cell('size');
    const progress = cell('progress');
    const track = el('div', 'bar');
    const bar = el('div', 'bar-fill');
    track.appendChild(bar);
    const percent = el('span', 'bar-text');
    progress.appendChild(track);
    progress.appendChild(percent);
    const row: Row = {
      root, name, size, bar, percent, down: cell('down'), up: cell('up'), eta: cell('eta'), peers: cell('peers'), status: cell('status'),
      gid: '', state: '', selected: false, width: '', top: -1, title: '',
    };
    root.addEventListener('click', (e) => this.dispatch(row, e, 'click'));
    root.addEventListener('dblclick', (e) => this.dispatch(row, e, 'dbl'));
    root.addEventListener('contextmenu', (e) => this.dispatch(row, e, 'menu'));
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
    if (row.state !== t.status) {
      if (row.state) row.root.classList.remove('st-' + row.state);
      row.state = t.status;
      row.root.classList.add('st-' + t.status);
    }
    setText(row.name, t.name || t.gid);
    if (row.title !== t.name) {
      row.title = t.name;
      row.name.title = t.name;
    }
    setText(row.size, t.totalLength > 0 ? formatBytes(t.totalLength) : '-');
    const width = (progressRatio(t.completedLength, t.totalLength) * 100).toFixed(1) + '%';
    if (row.width !== width) {
      row.width = width;
      row.bar.style.width = width;
    }
    setText(row.percent, formatPercent(t.completedLength, t.totalLength));
    const active = t.status === 'active';
    setText(row.down, active ? formatSpeed(t.downloadSpeed) : '');
    setText(row.up, active && (t.uploadSpeed > 0 || t.infoHash) ? formatSpeed(t.uploadSpeed) : '');
    setText(row.eta, active ? formatDuration(remainingSeconds(t.totalLength, t.completedLength, t.downloadSpeed)) : '');
    setText(row.peers, active ? (t.infoHash ? t.connections + '/' + t.numSeeders : String(t.connections)) : '');
    setText(row.status, STATUS_LABELS[t.status] || t.status);
    const reason = t.status === 'error' && t.errorCode ? t.errorCode + ' ' + (ERROR_CODES[t.errorCode] || '') : '';
    if (row.status.title !== reason) row.status.title = reason;
  }
}
