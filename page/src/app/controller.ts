// Wires the page together: the frame, the list and the details, the refresh
// loop, the selection and the actions; owns the page's view state (view, sort, search).
import { RpcError } from '../rpc/errors';
import { PageSettings, Profile, saveSettings, SettingsStores } from '../model/settings';
import { TaskStore, Task, SortKey, StoreChange } from '../model/tasks';
import { ViewName } from '../model/planner';
import { Aria2GlobalStat, Aria2Status } from '../model/types';
import { ViewPrefs, loadPrefs, savePrefs } from '../model/prefs';
import { checkLimit } from '../model/options';
import { TaskEvent } from '../model/taskEvents';
import { selectFileValue } from '../model/torrent';
import { buildShell, Shell, ActionName } from '../views/shell';
import { openMenu } from '../views/menu';
import { makeSplitter } from '../views/splitter';
import { TaskList } from '../views/taskList';
import { DetailsPane } from '../views/details';
import { Notices } from '../views/notices';
import { SpeedHistory, drawSpeedChart } from '../views/speedChart';
import { setText, button } from '../views/dom';
import { formatSpeed } from '../format';
import { Dialog } from '../dialogs/dialog';
import { openConnectionDialog } from '../dialogs/connectionDialog';
import { NewTaskDialog } from '../dialogs/newTaskDialog';
import { openMetadataFilesDialog } from '../dialogs/metadataFilesDialog';
import { QueueMove } from './queue';
import { Selection, MoveKey, moveTarget } from './selection';
import { actionEnabled } from './actionState';
import { rowMenuItems, addedRowMenuItems } from './rowMenu';
import { tellTaskEvent, onTaskEvent } from './taskNotices';
import { RefreshLoop } from './refreshLoop';
import { Connection } from './connection';
import { TaskActions } from './taskActions';
import { applyLimits, openGlobalOptions, submitNew, EngineContext } from './engineActions';
import { probe, exposeProbe } from './probe';
import { HostLink } from './hostLink';
import { installSeeding } from './seeding';

export class Controller {
  private settings: PageSettings;
  private storage: SettingsStores;
  private store = new TaskStore();
  private prefs: ViewPrefs;
  private view: ViewName;
  private search: string;
  private sort: SortKey;
  private descending: boolean;
  private selection = new Selection();
  private visibleTasks: Task[] = [];
  private visibleGids: string[] = [];
  private shell: Shell;
  private list: TaskList;
  private details: DetailsPane;
  private notices = new Notices();
  private globalHistory = new SpeedHistory();
  /** The chart on screen shows nothing but zeros. */
  private chartFlat = false;
  private connection: Connection;
  private loop: RefreshLoop;
  private actions: TaskActions;
  private engine: EngineContext;
  /** The program around the page, when there is one. */
  readonly host: HostLink;
  /** The engine's download folder, the new-download dialog's default. */
  private defaultDir = '';

  constructor(settings: PageSettings, storage: SettingsStores) {
    this.settings = settings;
    this.storage = storage;
    this.prefs = loadPrefs(storage.local);
    this.view = this.prefs.view;
    this.search = this.prefs.search;
    this.sort = this.prefs.sort;
    this.descending = this.prefs.descending;
    this.shell = buildShell({
      onAction: (a) => this.act(a),
      onView: (v) => this.setView(v),
      onLimits: () => applyLimits(this.engine),
      enabled: (a) => actionEnabled(a, this.chosen()),
      checkLimit,
    });
    this.list = new TaskList({
      onRowClick: (_t, i, e) => this.clickRow(i, e),
      onRowDoubleClick: (t) => this.openDetails(t),
      onSort: (k) => this.setSort(k),
      onContextMenu: (_t, i, e) => {
        this.selection.contextClick(this.visibleGids, i);
        this.showSelection();
        this.openRowMenu(e.clientX, e.clientY);
      },
      onColumns: (columns) => {
        this.prefs.columns = columns;
        this.savePrefs();
      },
    });
    this.list.setColumnPrefs(this.prefs.columns);
    this.details = new DetailsPane({
      onTab: () => this.loop.soon(),
      onClose: () => this.closeDetails(),
      onSelectFiles: (gid, indexes) => this.actions.selectFiles(gid, indexes),
    });
    this.shell.main.appendChild(this.list.root);
    this.shell.main.appendChild(makeSplitter((dy) => this.dragPane(dy), () => this.savePrefs()));
    this.shell.main.appendChild(this.details.root);
    this.details.setHeight(this.prefs.paneHeight);
    this.shell.root.appendChild(this.notices.root);
    this.connection = new Connection(this.shell, this.notices, () => this.profile(), {
      opened: () => this.loop.now(),
      notification: () => this.onNotification(),
      globalOptions: (o) => {
        this.shell.downLimit.value = o['max-overall-download-limit'] || '0';
        this.shell.upLimit.value = o['max-overall-upload-limit'] || '0';
        this.defaultDir = o.dir || '';
      },
    });
    this.loop = new RefreshLoop({
      client: () => this.connection.client,
      interval: () => this.profile().interval,
      store: () => this.store,
      details: this.details,
      reached: () => {
        this.connection.reached();
        this.list.setStale(false);
      },
      failed: (e: RpcError) => this.failed(e),
      showGlobal: (stat, changed) => this.showGlobal(stat, changed),
      tasksChanged: (change) => this.renderList(change),
      detailGone: () => this.closeDetails(),
      taskEvent: (event, task) => tellTaskEvent(event, task),
    });
    onTaskEvent((event, task) => this.onTaskEvent(event, task));
    const changed = () => this.loop.changed();
    this.actions = new TaskActions({ client: () => this.connection.client, chosen: () => this.chosen(), notices: this.notices, changed });
    this.engine = { connection: this.connection, shell: this.shell, notices: this.notices, changed };
    this.host = new HostLink({ client: () => this.connection.client, notices: this.notices, openNewTask: () => this.openNewTask(), changed });
    this.applyTheme();
    this.list.showSort(this.sort, this.descending);
    this.shell.sortSelect.value = this.sort;
    this.shell.search.value = this.search;
    this.shell.viewButtons[this.view].classList.add('active');
    this.shell.updateButtons();
  }

  mount(parent: HTMLElement): void {
    parent.appendChild(this.shell.root);
    this.shell.sortSelect.addEventListener('change', () => this.setSort(this.shell.sortSelect.value as SortKey));
    this.shell.search.addEventListener('input', () => {
      this.search = this.shell.search.value;
      this.prefs.search = this.search;
      this.savePrefs();
      this.renderList();
    });
    document.addEventListener('visibilitychange', () => {
      if (!document.hidden) this.loop.now();
    });
    this.installDrop();
    this.host.install();
    installSeeding({ client: () => this.connection.client, notices: this.notices, changed: () => this.loop.soon() });
    exposeProbe({
      probe,
      replyBytes: () => this.connection.client.totalReplyBytes,
      openDetails: (gid) => {
        const t = this.store.tasks.get(gid);
        if (t) this.openDetails(t);
      },
      closeDetails: () => this.closeDetails(),
    });
    this.loop.now();
  }

  private profile(): Profile {
    return this.settings.profiles[this.settings.current];
  }

  private reconnect(): void {
    this.loop.reset();
    this.connection.restart();
    this.store = new TaskStore();
    this.selection.clear();
    this.closeDetails();
    this.loop.now();
  }

  refreshNow(): void {
    this.loop.now();
  }

  private savePrefs(): void {
    this.prefs.view = this.view;
    this.prefs.sort = this.sort;
    this.prefs.descending = this.descending;
    savePrefs(this.storage.local, this.prefs);
  }

  /** The engine cannot be reached: say so, and show the list as what was last seen. */
  private failed(e: RpcError): void {
    this.connection.failed(e);
    if (e.kind === 'unauthorized' || e.kind === 'unreachable' || e.kind === 'timeout') {
      this.list.setStale(true);
      setText(this.shell.globalDown, '↓ -');
      setText(this.shell.globalUp, '↑ -');
    }
  }

  private dragPane(dy: number): void {
    const room = this.shell.main.clientHeight;
    const height = Math.max(80, Math.min(room - 90, (this.prefs.paneHeight || this.details.height()) - dy));
    this.prefs.paneHeight = height;
    this.details.setHeight(height);
    this.list.invalidateSize();
  }

  /** A task finished, failed or fetched its metadata: tell the user once. */
  private onTaskEvent(event: TaskEvent, task: { gid: string; name: string }): void {
    const name = task.name || task.gid;
    if (event === 'complete') {
      this.notices.show('下载完成：' + name, 'ok');
      this.host.notify('complete', name, task.gid);
    } else if (event === 'error') {
      this.notices.show('下载出错：' + name, 'error');
      this.host.notify('error', name, task.gid);
    } else this.afterMetadata(task.gid);
  }

  /** A magnet's metadata arrived: when its torrent waits paused, let the user choose its files. */
  private async afterMetadata(gid: string): Promise<void> {
    const client = this.connection.client;
    try {
      const m = (await client.call('aria2.tellStatus', [gid, ['followedBy']])) as Aria2Status;
      const next = m.followedBy && m.followedBy[0];
      if (!next) return;
      const t = (await client.call('aria2.tellStatus', [next, ['gid', 'status', 'dir', 'files', 'bittorrent']])) as Aria2Status;
      if (t.status !== 'paused' || client !== this.connection.client) return;
      openMetadataFilesDialog(t, {
        start: async (indexes) => {
          try {
            const files = t.files || [];
            if (indexes.length < files.length) await client.call('aria2.changeOption', [next, { 'select-file': selectFileValue(indexes) }]);
            await client.call('aria2.unpause', [next]);
            this.loop.changed();
            return '';
          } catch (e) {
            return this.connection.describe(e);
          }
        },
      });
    } catch (_e) {
      // The task went meanwhile: nothing to choose.
    }
  }

  private showGlobal(stat: Aria2GlobalStat, changed: StoreChange): void {
    const s = this.shell;
    setText(s.globalDown, '↓ ' + formatSpeed(stat.downloadSpeed));
    setText(s.globalUp, '↑ ' + formatSpeed(stat.uploadSpeed));
    const active = Number(stat.numActive) || 0;
    const waiting = Number(stat.numWaiting) || 0;
    const stopped = Number(stat.numStopped) || 0;
    setText(s.counts, '下载中 ' + active + ' · 等待 ' + waiting + ' · 已结束 ' + stopped);
    this.host.reportStatus(Number(stat.downloadSpeed) || 0, Number(stat.uploadSpeed) || 0, active);
    setText(s.viewCounts.all, String(active + waiting + stopped));
    setText(s.viewCounts.active, String(active));
    setText(s.viewCounts.waiting, String(waiting));
    if (changed === 'places') {
      let complete = 0;
      let failed = 0;
      this.store.tasks.forEach((t) => {
        if (t.status === 'complete') complete++;
        else if (t.status === 'error' || t.status === 'removed') failed++;
      });
      setText(s.viewCounts.complete, String(complete));
      setText(s.viewCounts.error, String(failed));
    }
    this.globalHistory.push(Number(stat.downloadSpeed) || 0, Number(stat.uploadSpeed) || 0);
    // While everything stands still the flat chart is drawn once, not on every idle refresh.
    const flat = this.globalHistory.flat();
    if (!flat || !this.chartFlat) drawSpeedChart(s.chart, this.globalHistory);
    this.chartFlat = flat;
  }

  /**
   * A WebSocket notification: something changed, read it now. What the user is
   * told comes from the readings (as over HTTP), so it is told once either way;
   * the task's name is kept (a changed status reads it again anyway).
   */
  private onNotification(): void {
    this.loop.changed();
  }

  // --- list and selection -------------------------------------------------

  /**
   * Draws the list. Only figures changed ('values'): the order stands unless the
   * sort follows those figures, so thousands of tasks are not sorted again.
   */
  private renderList(change: StoreChange = 'places'): void {
    const reorder = change === 'places' || this.sort === 'speed' || this.sort === 'progress';
    if (reorder) {
      this.visibleTasks = this.store.visible(this.view, this.search, this.sort, this.descending);
      this.visibleGids = this.visibleTasks.map((t) => t.gid);
      this.selection.prune((gid) => this.store.tasks.has(gid));
    }
    this.showSelection();
  }

  private showSelection(): void {
    this.list.setTasks(this.visibleTasks, this.selection.chosen);
    this.shell.updateButtons();
  }

  private openRowMenu(x: number, y: number): void {
    openMenu(rowMenuItems(this.chosen(), this.connection.client, (a) => this.act(a), () => this.loop.changed()), x, y, 'row-menu');
  }

  /** Keyboard (the menu key, Shift+F10): the row menu for the chosen tasks, at the focused row. */
  openRowMenuAtFocus(): void {
    const at = this.selection.focusIndex(this.visibleGids);
    if (at < 0 || this.selection.size === 0) return;
    this.list.reveal(at);
    const p = this.list.rowPoint(at);
    this.openRowMenu(p.x, p.y);
  }

  /** Keyboard: moves the selection (Shift extends it) and keeps the row in view. */
  moveSelection(key: MoveKey, extend: boolean): void {
    const from = this.selection.focusIndex(this.visibleGids);
    const to = moveTarget(key, from, this.visibleGids.length, this.list.pageRows());
    if (to < 0) return;
    this.selection.moveTo(this.visibleGids, to, extend);
    this.list.reveal(to);
    this.showSelection();
    const t = this.visibleTasks[to];
    if (!extend && t && this.details.gid && this.details.gid !== t.gid) this.openDetails(t);
  }

  private setView(v: ViewName): void {
    if (v === this.view) return;
    this.shell.viewButtons[this.view].classList.remove('active');
    this.view = v;
    this.shell.viewButtons[v].classList.add('active');
    this.selection.clear();
    this.savePrefs();
    this.renderList();
  }

  private setSort(k: SortKey): void {
    if (this.sort === k) this.descending = !this.descending;
    else {
      this.sort = k;
      this.descending = k === 'speed' || k === 'size';
    }
    this.list.showSort(this.sort, this.descending);
    this.shell.sortSelect.value = this.sort;
    this.savePrefs();
    this.renderList();
  }

  private clickRow(index: number, e: MouseEvent): void {
    const ctrl = e.ctrlKey || e.metaKey;
    this.selection.click(this.visibleGids, index, { shift: e.shiftKey, ctrl });
    const t = this.visibleTasks[index];
    if (!e.shiftKey && !ctrl && t && this.details.gid && this.details.gid !== t.gid) this.openDetails(t);
    this.showSelection();
  }

  selectAll(): void {
    this.selection.selectAll(this.visibleGids);
    this.showSelection();
  }

  private chosen(): Task[] {
    return this.selection.pick(this.visibleTasks);
  }

  private openDetails(t: Task): void {
    this.loop.detailOpened();
    this.details.open(t.gid, t.name || t.gid, t.infoHash !== '');
    const client = this.connection.client;
    this.details.setActions(addedRowMenuItems().filter((e) => e.inDetails && (!e.available || e.available())).map((e) => {
      const b = button(e.label, () => e.run([t], client, () => this.loop.changed()), 'btn btn-small');
      b.setAttribute('data-action', e.name);
      return b;
    }));
    this.shell.root.classList.add('with-details');
    this.list.invalidateSize();
    this.loop.soon();
  }

  private closeDetails(): void {
    this.details.close();
    this.shell.root.classList.remove('with-details');
    this.list.invalidateSize();
  }

  // --- actions ------------------------------------------------------------

  act(a: ActionName): void {
    switch (a) {
      case 'new': this.openNewTask(); break;
      case 'pause': this.actions.pause(); break;
      case 'resume': this.actions.resume(); break;
      case 'remove': this.actions.remove(); break;
      case 'retry': this.actions.retry(); break;
      case 'pauseAll': this.actions.pauseAll(); break;
      case 'resumeAll': this.actions.resumeAll(); break;
      case 'purge': this.actions.purge(); break;
      case 'top':
      case 'up':
      case 'down':
      case 'bottom': this.actions.move(a as QueueMove); break;
      case 'copyLinks': this.actions.copyLinks(); break;
      case 'copyMagnet': this.actions.copyMagnets(); break;
      case 'stopSeeding': this.actions.stopSeeding(); break;
      case 'taskOptions': this.actions.taskOptions(); break;
      case 'details': {
        const c = this.chosen();
        if (c.length > 0) this.openDetails(c[0]);
        break;
      }
      case 'theme':
        this.settings.theme = this.settings.theme === 'dark' ? 'light' : 'dark';
        saveSettings(this.storage, this.settings);
        this.applyTheme();
        break;
      case 'global': openGlobalOptions(this.engine); break;
      case 'connection':
        openConnectionDialog(this.settings, (s) => {
          this.settings = s;
          saveSettings(this.storage, s);
          this.reconnect();
        });
        break;
      case 'refresh': this.loop.now(); break;
    }
  }

  togglePause(): void {
    this.actions.togglePause();
  }

  removeChosen(): void {
    this.actions.remove();
  }

  private applyTheme(): void {
    document.documentElement.setAttribute('data-theme', this.settings.theme);
    this.chartFlat = false;
    drawSpeedChart(this.shell.chart, this.globalHistory);
  }

  openNewTask(): NewTaskDialog {
    if (NewTaskDialog.current) return NewTaskDialog.current;
    const d = new NewTaskDialog({ submit: (r) => submitNew(this.engine, r) }, this.defaultDir);
    d.open();
    return d;
  }

  private installDrop(): void {
    let depth = 0;
    const hasFiles = (e: DragEvent) => !!e.dataTransfer && Array.prototype.indexOf.call(e.dataTransfer.types, 'Files') >= 0;
    document.addEventListener('dragenter', (e) => {
      if (!hasFiles(e)) return;
      depth++;
      this.shell.root.classList.add('dropping');
    });
    document.addEventListener('dragleave', () => {
      depth = Math.max(0, depth - 1);
      if (depth === 0) this.shell.root.classList.remove('dropping');
    });
    document.addEventListener('dragover', (e) => {
      if (hasFiles(e)) e.preventDefault();
    });
    document.addEventListener('drop', (e) => {
      depth = 0;
      this.shell.root.classList.remove('dropping');
      if (!e.dataTransfer || e.dataTransfer.files.length === 0) return;
      e.preventDefault();
      this.openNewTask().addFiles(e.dataTransfer.files);
    });
  }

  dialogOpen(): boolean {
    return Dialog.isOpen();
  }

  focusSearch(): void {
    this.shell.search.focus();
  }
}
