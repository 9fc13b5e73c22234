// Wires the page together: the refresh loop, the task actions and the dialogs.
import { RpcClient, MulticallEntry, MulticallOutcome } from '../rpc/client';
import { RpcError } from '../rpc/errors';
import { PageSettings, Profile, saveSettings, SettingsStores } from '../model/settings';
import { TaskStore, Task, SortKey } from '../model/tasks';
import { ViewName, planRefresh, planStatic, nextDelay } from '../model/planner';
import { Aria2File, Aria2GlobalStat, Aria2Peer, Aria2Server, Aria2Status } from '../model/types';
import { buildShell, Shell, ActionName } from '../views/shell';
import { TaskList } from '../views/taskList';
import { DetailsPane } from '../views/details';
import { Notices } from '../views/notices';
import { SpeedHistory, drawSpeedChart } from '../views/speedChart';
import { setText, copyText } from '../views/dom';
import { formatSpeed, parseSize, formatBytes } from '../format';
import { describeConnectionError, UNSECURED_WARNING } from '../strings';
import { Dialog } from '../dialogs/dialog';
import { confirmAction } from '../dialogs/confirmDialog';
import { openConnectionDialog } from '../dialogs/connectionDialog';
import { NewTaskDialog, NewTaskRequest } from '../dialogs/newTaskDialog';
import { openGlobalOptionsDialog } from '../dialogs/globalOptionsDialog';
import { queueMoveCalls, pauseCall, resumeCall, removeCall, canRetry, retryOptions, QueueMove } from './queue';
import { magnetLink, selectFileValue } from '../model/torrent';

const STATIC_BATCH = 500;
// Huge file lists are read only every few refreshes while the files tab is open.
const BIG_FILE_LIST = 2000;

export class Controller {
  private settings: PageSettings;
  private storage: SettingsStores;
  private client: RpcClient;
  private store = new TaskStore();
  private view: ViewName = 'all';
  private search = '';
  private sort: SortKey = 'queue';
  private descending = false;
  private selection = new Set<string>();
  private anchor = -1;
  private visibleTasks: Task[] = [];
  private shell: Shell;
  private list: TaskList;
  private details: DetailsPane;
  private notices = new Notices();
  private timer = 0;
  private inFlight = false;
  private again = false;
  private generation = 0;
  private connected = false;
  private stoppedOnAuth = false;
  private globalHistory = new SpeedHistory();
  private version = '';
  private features: string[] = [];
  private defaultDir = '';
  private refreshRound = 0;
  private anyActive = false;
  /** The task status when the open detail pane last read the file list. */
  private detailStatus = '';
  /** Milliseconds the last refresh spent applying its answer (read by the benchmark). */
  lastApplyMs = 0;
  totalApplyMs = 0;
  refreshCount = 0;

  constructor(settings: PageSettings, storage: SettingsStores) {
    this.settings = settings;
    this.storage = storage;
    this.shell = buildShell((a) => this.act(a), (v) => this.setView(v), () => this.applyLimits());
    this.list = new TaskList({
      onRowClick: (t, i, e) => this.clickRow(t, i, e),
      onRowDoubleClick: (t) => this.openDetails(t),
      onSort: (k) => this.setSort(k),
      onContextMenu: (t, i, e) => {
        if (!this.selection.has(t.gid)) this.clickRow(t, i, e);
      },
    });
    this.details = new DetailsPane({
      onTab: () => this.refreshSoon(),
      onClose: () => this.closeDetails(),
      onSelectFiles: (gid, indexes) => this.selectFiles(gid, indexes),
    });
    this.shell.main.appendChild(this.list.root);
    this.shell.main.appendChild(this.details.root);
    this.shell.root.appendChild(this.notices.root);
    this.client = this.makeClient(this.profile());
    this.applyTheme();
    this.list.showSort(this.sort, this.descending);
    this.shell.viewButtons.all.classList.add('active');
  }

  mount(parent: HTMLElement): void {
    parent.appendChild(this.shell.root);
    this.shell.sortSelect.addEventListener('change', () => this.setSort(this.shell.sortSelect.value as SortKey));
    this.shell.search.addEventListener('input', () => {
      this.search = this.shell.search.value;
      this.renderList();
    });
    document.addEventListener('visibilitychange', () => {
      if (!document.hidden) this.refreshNow();
    });
    this.installDrop();
    this.refreshNow();
  }

  private profile(): Profile {
    return this.settings.profiles[this.settings.current];
  }

  private makeClient(p: Profile): RpcClient {
    const client = new RpcClient({ url: p.url, secret: p.secret, transport: p.transport });
    client.onSocketState = (open) => {
      if (open) this.refreshNow();
      else this.setProblem(new RpcError('unreachable', 'WebSocket closed'));
    };
    client.onNotification = (n) => this.onNotification(n.method, n.gid);
    return client;
  }

  private reconnect(): void {
    this.client.close();
    this.generation++;
    this.inFlight = false;
    this.connected = false;
    this.stoppedOnAuth = false;
    this.store = new TaskStore();
    this.selection.clear();
    this.closeDetails();
    this.shell.warning.style.display = 'none';
    this.client = this.makeClient(this.profile());
    setText(this.shell.connState, '正在连接…');
    this.refreshNow();
  }

  // --- refresh loop ----------------------------------------------------------

  refreshNow(): void {
    clearTimeout(this.timer);
    this.timer = 0;
    this.stoppedOnAuth = false;
    this.client.reconnectNow();
    this.refresh();
  }

  private refreshSoon(): void {
    clearTimeout(this.timer);
    this.timer = window.setTimeout(() => this.refresh(), 50);
  }

  private schedule(delay: number): void {
    clearTimeout(this.timer);
    this.timer = delay >= 0 ? window.setTimeout(() => this.refresh(), delay) : 0;
  }

  private async refresh(): Promise<void> {
    if (this.inFlight) {
      this.again = true;
      return;
    }
    if (document.hidden) return; // resumed by visibilitychange
    clearTimeout(this.timer);
    this.timer = 0;
    this.inFlight = true;
    const generation = this.generation;
    let delay = -1;
    try {
      await this.refreshOnce();
      delay = nextDelay(this.profile().interval, this.anyActive || this.details.gid !== null, document.hidden);
    } catch (e) {
      if (generation !== this.generation) return;
      const error = e instanceof RpcError ? e : new RpcError('bad-response', String(e));
      this.setProblem(error);
      // A wrong secret is answered slowly on purpose: wait for the user instead of retrying.
      delay = error.kind === 'unauthorized' ? -1 : 2000;
      if (error.kind === 'unauthorized') this.stoppedOnAuth = true;
    } finally {
      if (generation === this.generation) {
        this.inFlight = false;
        if (this.again) {
          this.again = false;
          this.refreshSoon();
        } else if (!this.stoppedOnAuth) {
          this.schedule(delay);
        }
      }
    }
  }

  private async refreshOnce(): Promise<void> {
    const round = ++this.refreshRound;
    const d = this.details;
    const plan = planRefresh({
      view: this.view,
      detailGid: d.gid,
      detailTab: d.tab,
      detailIsBt: d.isBt,
      detailFilesDue: this.filesDue(round),
    });
    const generation = this.generation;
    const out = await this.client.multicall(plan.calls);
    if (generation !== this.generation) return;
    const t0 = window.performance.now();
    const value = (slot: string): unknown => {
      const i = plan.slots[slot];
      if (i === undefined) return undefined;
      const o = out[i];
      if (!o.ok) throw o.error;
      return o.value;
    };
    const stat = value('global') as Aria2GlobalStat;
    const lists: Aria2Status[][] = [];
    for (const slot of ['active', 'waiting', 'stopped']) {
      const v = value(slot);
      if (Array.isArray(v)) lists.push(v as Aria2Status[]);
    }
    this.store.applyLists(lists, lists.length === 3);
    this.setConnected();
    this.showGlobal(stat);
    this.anyActive = Number(stat.numActive) > 0;
    this.applyDetail(plan.slots, out);
    this.renderList();
    this.lastApplyMs = window.performance.now() - t0;
    this.totalApplyMs += this.lastApplyMs;
    this.refreshCount++;
    // Names of new tasks, in batches, so a first look at thousands of tasks names them all at once.
    for (let batch = 0; batch < 4; batch++) {
      const need = this.store.needStatic(STATIC_BATCH);
      if (need.length === 0) break;
      const reads = await this.client.multicall(planStatic(need));
      if (generation !== this.generation) return;
      reads.forEach((r, i) => {
        if (r.ok) this.store.applyStatic(need[i].gid, r.value as Aria2Status);
        else this.store.applyStatic(need[i].gid, { gid: need[i].gid }); // gone meanwhile: do not ask again
      });
      this.renderList();
      // A short batch read everything that was due; what is still unnamed waits for the next refresh.
      if (need.length < STATIC_BATCH) break;
    }
  }

  /**
   * The file list is read when the tab opens, then again only while the task
   * moves (a paused or finished task's files do not change); huge lists less often.
   */
  private filesDue(round: number): boolean {
    const d = this.details;
    if (!d.gid || d.fileCount === 0) return true;
    const t = this.store.tasks.get(d.gid);
    if (t && t.status !== 'active') return this.detailStatus !== t.status;
    return d.fileCount < BIG_FILE_LIST || round % 5 === 0;
  }

  private applyDetail(slots: { [slot: string]: number }, out: MulticallOutcome[]): void {
    const d = this.details;
    if (!d.gid || slots.detail === undefined) return;
    const o = out[slots.detail];
    if (!o.ok) {
      // The task is gone (removed or purged elsewhere).
      this.closeDetails();
      return;
    }
    const s = o.value as Aria2Status;
    if (s.files) this.detailStatus = s.status || '';
    const peers = slots.peers !== undefined && out[slots.peers].ok ? (out[slots.peers] as { value: unknown }).value as Aria2Peer[] : null;
    const servers = slots.servers !== undefined && out[slots.servers].ok ? (out[slots.servers] as { value: unknown }).value as Aria2Server[] : null;
    d.update(s, peers, servers, this.store.seenAt(s.gid));
  }

  private showGlobal(stat: Aria2GlobalStat): void {
    const s = this.shell;
    setText(s.globalDown, '↓ ' + formatSpeed(stat.downloadSpeed));
    setText(s.globalUp, '↑ ' + formatSpeed(stat.uploadSpeed));
    const active = Number(stat.numActive) || 0;
    const waiting = Number(stat.numWaiting) || 0;
    const stopped = Number(stat.numStopped) || 0;
    setText(s.counts, '下载中 ' + active + ' · 等待 ' + waiting + ' · 已结束 ' + stopped);
    setText(s.viewCounts.all, String(active + waiting + stopped));
    setText(s.viewCounts.active, String(active));
    setText(s.viewCounts.waiting, String(waiting));
    if (this.view === 'all' || this.view === 'complete' || this.view === 'error') {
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
    drawSpeedChart(s.chart, this.globalHistory);
  }

  private setConnected(): void {
    if (this.connected) return;
    this.shell.problem.style.display = 'none';
    setText(this.shell.connState, '已连接 · ' + (this.client.transport === 'websocket' ? 'WebSocket' : 'HTTP'));
    this.shell.connState.className = 'conn-state ok';
    this.connected = true;
    this.afterConnect();
  }

  /** Once per connection: the engine's version, defaults and whether it is protected by a secret. */
  private async afterConnect(): Promise<void> {
    const generation = this.generation;
    try {
      const out = await this.client.multicall([
        { methodName: 'aria2.getVersion', params: [] },
        { methodName: 'aria2.getGlobalOption', params: [] },
      ]);
      if (generation !== this.generation) return;
      if (out[0].ok) {
        const v = out[0].value as { version: string; enabledFeatures: string[] };
        this.version = v.version;
        this.features = v.enabledFeatures || [];
        setText(this.shell.version, 'aria2 ' + v.version);
      }
      if (out[1].ok) {
        const o = out[1].value as { [name: string]: string };
        this.defaultDir = o.dir || '';
        this.shell.downLimit.value = o['max-overall-download-limit'] || '0';
        this.shell.upLimit.value = o['max-overall-upload-limit'] || '0';
      }
    } catch (_e) {
      return;
    }
    try {
      await this.client.callWithoutSecret('aria2.getVersion');
      if (generation === this.generation) {
        this.shell.warning.textContent = '⚠ ' + UNSECURED_WARNING;
        this.shell.warning.style.display = '';
      }
    } catch (_e) {
      // Refused without the secret: the engine is protected.
    }
  }

  private setProblem(e: RpcError): void {
    const wasConnected = this.connected;
    this.connected = false;
    const text = describeConnectionError(e, this.profile().url);
    this.shell.problem.style.display = '';
    this.shell.problem.setAttribute('data-kind', e.kind);
    setText(this.shell.problemTitle, text.title);
    setText(this.shell.problemAdvice, text.advice);
    setText(this.shell.connState, '未连接');
    this.shell.connState.className = 'conn-state bad';
    if (wasConnected && e.kind === 'unreachable') this.notices.show('与下载引擎的连接已断开，正在重试…', 'error');
  }

  private onNotification(method: string, gid: string): void {
    const t = this.store.tasks.get(gid);
    const name = t ? t.name || gid : gid;
    if (method === 'aria2.onDownloadComplete' || method === 'aria2.onBtDownloadComplete') this.notices.show('下载完成：' + name, 'ok');
    else if (method === 'aria2.onDownloadError') this.notices.show('下载出错：' + name, 'error');
    this.store.invalidateName(gid);
    this.refreshSoon();
  }

  // --- list and selection -------------------------------------------------

  private renderList(): void {
    this.visibleTasks = this.store.visible(this.view, this.search, this.sort, this.descending);
    this.selection.forEach((gid) => {
      if (!this.store.tasks.has(gid)) this.selection.delete(gid);
    });
    this.list.setTasks(this.visibleTasks, this.selection);
  }

  private setView(v: ViewName): void {
    if (v === this.view) return;
    this.shell.viewButtons[this.view].classList.remove('active');
    this.view = v;
    this.shell.viewButtons[v].classList.add('active');
    this.selection.clear();
    this.anchor = -1;
    this.renderList();
    this.refreshSoon();
  }

  private setSort(k: SortKey): void {
    if (this.sort === k) this.descending = !this.descending;
    else {
      this.sort = k;
      this.descending = k === 'speed' || k === 'size';
    }
    this.list.showSort(this.sort, this.descending);
    this.shell.sortSelect.value = this.sort;
    this.renderList();
  }

  private clickRow(t: Task, index: number, e: MouseEvent): void {
    if (e.shiftKey && this.anchor >= 0) {
      const [from, to] = this.anchor < index ? [this.anchor, index] : [index, this.anchor];
      if (!e.ctrlKey && !e.metaKey) this.selection.clear();
      for (let i = from; i <= to; i++) if (this.visibleTasks[i]) this.selection.add(this.visibleTasks[i].gid);
    } else if (e.ctrlKey || e.metaKey) {
      if (this.selection.has(t.gid)) this.selection.delete(t.gid);
      else this.selection.add(t.gid);
      this.anchor = index;
    } else {
      this.selection.clear();
      this.selection.add(t.gid);
      this.anchor = index;
      if (this.details.gid && this.details.gid !== t.gid) this.openDetails(t);
    }
    this.list.setTasks(this.visibleTasks, this.selection);
  }

  selectAll(): void {
    for (const t of this.visibleTasks) this.selection.add(t.gid);
    this.list.setTasks(this.visibleTasks, this.selection);
  }

  private chosen(): Task[] {
    return this.visibleTasks.filter((t) => this.selection.has(t.gid));
  }

  private openDetails(t: Task): void {
    this.detailStatus = '';
    this.details.open(t.gid, t.name || t.gid, t.infoHash !== '');
    this.shell.root.classList.add('with-details');
    this.list.invalidateSize();
    this.refreshSoon();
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
      case 'pause': this.runCalls(this.chosen().map(pauseCall), '暂停'); break;
      case 'resume': this.runCalls(this.chosen().map(resumeCall), '开始'); break;
      case 'remove': this.removeChosen(); break;
      case 'retry': this.retryChosen(); break;
      case 'pauseAll': this.runCalls([{ methodName: 'aria2.pauseAll', params: [] }], '全部暂停'); break;
      case 'resumeAll': this.runCalls([{ methodName: 'aria2.unpauseAll', params: [] }], '全部开始'); break;
      case 'purge': this.runCalls([{ methodName: 'aria2.purgeDownloadResult', params: [] }], '清除'); break;
      case 'top':
      case 'up':
      case 'down':
      case 'bottom': this.runCalls(queueMoveCalls(this.chosen(), a as QueueMove), '移动'); break;
      case 'copyLinks': this.copyLinks(); break;
      case 'copyMagnet': this.copyMagnets(); break;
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
      case 'global': this.openGlobalOptions(); break;
      case 'connection':
        openConnectionDialog(this.settings, (s) => {
          this.settings = s;
          saveSettings(this.storage, s);
          this.reconnect();
        });
        break;
      case 'refresh': this.refreshNow(); break;
    }
  }

  /** Space: pause what runs, resume what is paused. */
  togglePause(): void {
    const c = this.chosen();
    if (c.some((t) => t.status === 'active' || t.status === 'waiting')) this.runCalls(c.map(pauseCall), '暂停');
    else this.runCalls(c.map(resumeCall), '开始');
  }

  private applyTheme(): void {
    document.documentElement.setAttribute('data-theme', this.settings.theme);
    drawSpeedChart(this.shell.chart, this.globalHistory);
  }

  private async runCalls(calls: Array<MulticallEntry | null>, what: string): Promise<boolean> {
    const real = calls.filter((c): c is MulticallEntry => c !== null);
    if (real.length === 0) return true;
    try {
      const out = await this.client.multicall(real);
      const failed = out.filter((o) => !o.ok) as Array<{ ok: false; error: RpcError }>;
      if (failed.length > 0) this.notices.show(what + '：' + failed.length + ' 项失败（' + failed[0].error.message + '）', 'error');
      this.refreshSoon();
      return failed.length === 0;
    } catch (e) {
      this.notices.show(what + '失败：' + (e as Error).message, 'error');
      return false;
    }
  }

  removeChosen(): void {
    const c = this.chosen();
    if (c.length === 0) return;
    const text = c.length === 1 ? '删除任务"' + (c[0].name || c[0].gid) + '"？' : '删除选中的 ' + c.length + ' 个任务？';
    confirmAction('删除任务', text + '已下载的文件会保留在磁盘上。', '删除').then((ok) => {
      if (ok) this.runCalls(c.map(removeCall), '删除');
    });
  }

  private async retryChosen(): Promise<void> {
    const c = this.chosen().filter(canRetry);
    for (const t of c) {
      try {
        const out = await this.client.multicall([
          { methodName: 'aria2.getFiles', params: [t.gid] },
          { methodName: 'aria2.getOption', params: [t.gid] },
        ]);
        const files = out[0].ok ? (out[0] as { value: unknown }).value as Aria2File[] : [];
        const options = out[1].ok ? retryOptions((out[1] as { value: unknown }).value as { [k: string]: string }) : {};
        const uris: string[] = [];
        for (const f of files) for (const u of f.uris || []) if (uris.indexOf(u.uri) < 0) uris.push(u.uri);
        if (uris.length === 0 && t.infoHash) uris.push(magnetLink(t.infoHash, t.name));
        if (uris.length === 0) {
          this.notices.show('无法重试：' + (t.name || t.gid) + ' 没有可用的链接', 'error');
          continue;
        }
        await this.client.call('aria2.addUri', [uris, options]);
        await this.client.call('aria2.removeDownloadResult', [t.gid]);
      } catch (e) {
        this.notices.show('重试失败：' + (e as Error).message, 'error');
      }
    }
    this.refreshSoon();
  }

  private async copyLinks(): Promise<void> {
    const c = this.chosen();
    if (c.length === 0) return;
    try {
      const out = await this.client.multicall(c.map((t) => ({ methodName: 'aria2.getFiles', params: [t.gid] })));
      const links: string[] = [];
      out.forEach((o, i) => {
        const files = o.ok ? o.value as Aria2File[] : [];
        let any = false;
        for (const f of files) {
          const u = f.uris && f.uris[0] ? f.uris[0].uri : '';
          if (u && links.indexOf(u) < 0) {
            links.push(u);
            any = true;
          }
        }
        if (!any && c[i].infoHash) links.push(magnetLink(c[i].infoHash, c[i].name));
      });
      this.copied(links);
    } catch (e) {
      this.notices.show('复制失败：' + (e as Error).message, 'error');
    }
  }

  private async copyMagnets(): Promise<void> {
    const c = this.chosen().filter((t) => t.infoHash);
    if (c.length === 0) {
      this.notices.show('选中的任务中没有 BT 任务', 'info');
      return;
    }
    try {
      const out = await this.client.multicall(c.map((t) => ({ methodName: 'aria2.tellStatus', params: [t.gid, ['bittorrent']] })));
      const links = out.map((o, i) => {
        const bt = o.ok ? (o.value as Aria2Status).bittorrent : undefined;
        const trackers: string[] = [];
        for (const tier of (bt && bt.announceList) || []) for (const u of tier) trackers.push(u);
        return magnetLink(c[i].infoHash, c[i].name, trackers);
      });
      this.copied(links);
    } catch (e) {
      this.notices.show('复制失败：' + (e as Error).message, 'error');
    }
  }

  private copied(links: string[]): void {
    const text = links.join('\n');
    // Kept on the page too, so the copy can be checked where no clipboard is reachable.
    document.documentElement.setAttribute('data-last-copied', text);
    if (links.length > 0 && copyText(text)) this.notices.show('已复制 ' + links.length + ' 个链接', 'ok');
    else this.notices.show('无法访问剪贴板', 'error');
  }

  private async selectFiles(gid: string, indexes: number[]): Promise<void> {
    try {
      await this.client.call('aria2.changeOption', [gid, { 'select-file': selectFileValue(indexes) }]);
      this.notices.show('已更改要下载的文件', 'ok');
    } catch (e) {
      this.notices.show('更改文件选择失败：' + (e as Error).message, 'error');
    }
    this.refreshSoon();
  }

  private async applyLimits(): Promise<void> {
    const down = this.shell.downLimit.value.trim() || '0';
    const up = this.shell.upLimit.value.trim() || '0';
    if (isNaN(parseSize(down)) || isNaN(parseSize(up))) {
      this.shell.limitError.textContent = '限速应为大小，如 0、500K、2M';
      return;
    }
    this.shell.limitError.textContent = '';
    try {
      await this.client.call('aria2.changeGlobalOption', [{ 'max-overall-download-limit': down, 'max-overall-upload-limit': up }]);
      this.notices.show('全局限速：下载 ' + (parseSize(down) ? formatBytes(parseSize(down)) + '/s' : '不限') + '，上传 ' + (parseSize(up) ? formatBytes(parseSize(up)) + '/s' : '不限'), 'ok');
    } catch (e) {
      this.shell.limitError.textContent = (e as Error).message;
    }
  }

  private async openGlobalOptions(): Promise<void> {
    let options: { [name: string]: string };
    try {
      options = (await this.client.call('aria2.getGlobalOption')) as { [name: string]: string };
    } catch (e) {
      this.notices.show('无法读取全局设置：' + (e as Error).message, 'error');
      return;
    }
    openGlobalOptionsDialog({
      version: this.version,
      features: this.features,
      options,
      apply: (changes) => this.client.call('aria2.changeGlobalOption', [changes]).then(() => {
        this.notices.show('已应用全局设置', 'ok');
        return '';
      }, (e: Error) => e.message),
      saveSession: () => this.client.call('aria2.saveSession').then(() => '', (e: Error) => e.message),
    });
  }

  openNewTask(): NewTaskDialog {
    if (NewTaskDialog.current) return NewTaskDialog.current;
    const d = new NewTaskDialog({ submit: (r) => this.submitNew(r) }, this.defaultDir);
    d.open();
    return d;
  }

  private async submitNew(r: NewTaskRequest): Promise<string> {
    const calls: MulticallEntry[] = [];
    for (const uri of r.uris) calls.push({ methodName: 'aria2.addUri', params: [[uri], r.options] });
    for (const f of r.files) {
      if (f.kind === 'metalink') calls.push({ methodName: 'aria2.addMetalink', params: [f.base64, r.options] });
      else {
        const options: { [name: string]: string | string[] } = Object.assign({}, r.options);
        if (f.selected && f.torrent && f.selected.length < f.torrent.files.length) options['select-file'] = selectFileValue(f.selected);
        calls.push({ methodName: 'aria2.addTorrent', params: [f.base64, [], options] });
      }
    }
    try {
      const out = await this.client.multicall(calls);
      const failed = out.filter((o) => !o.ok) as Array<{ ok: false; error: RpcError }>;
      this.refreshSoon();
      if (failed.length > 0) return failed.length + ' 个任务添加失败：' + failed[0].error.message;
      this.notices.show('已添加 ' + calls.length + ' 个任务', 'ok');
      return '';
    } catch (e) {
      const error = e instanceof RpcError ? e : new RpcError('bad-response', String(e));
      const text = describeConnectionError(error, this.profile().url);
      return text.title + '：' + (error.kind === 'engine' ? error.message : text.advice);
    }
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
