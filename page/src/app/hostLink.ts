// What the page does with the program around it (nothing in a plain browser):
// the program's events (new download from Windows, a link on the clipboard),
// the speeds for the notification-area icon, balloons for finished and
// failed tasks, and the actions on a task's files.
import { hostAvailable, hostCall, onHostEvent } from '../host';
import { RpcClient } from '../rpc/client';
import { Task } from '../model/tasks';
import { Aria2File } from '../model/types';
import { Notices } from '../views/notices';
import { NewTaskDialog } from '../dialogs/newTaskDialog';
import { fromBase64 } from '../host/base64';
import { taskItems, TaskItems } from './taskItems';
import { addRowMenuItem } from './rowMenu';

export interface HostContext {
  client(): RpcClient;
  notices: Notices;
  openNewTask(): NewTaskDialog;
  changed(): void;
}

const CLIPBOARD_SETTING = 'larkspan.clipboardOffers';

export function clipboardOffersOn(): boolean {
  try {
    return localStorage.getItem(CLIPBOARD_SETTING) !== 'off';
  } catch (_e) {
    return true;
  }
}

export function setClipboardOffers(on: boolean): void {
  try {
    localStorage.setItem(CLIPBOARD_SETTING, on ? 'on' : 'off');
  } catch (_e) {
    // Settings that cannot be stored last for this page only.
  }
}

function isObject(v: unknown): v is { [k: string]: unknown } {
  return typeof v === 'object' && v !== null;
}

export class HostLink {
  private c: HostContext;
  private lastStatus = '';
  private statusTimer = 0;
  private pendingStatus: { download: number; upload: number; active: number } | null = null;

  constructor(context: HostContext) {
    this.c = context;
  }

  get available(): boolean {
    return hostAvailable();
  }

  install(): void {
    // The row menu's and the details' items for a task's files, in this
    // order after "复制磁力链接"; a plain browser never shows them.
    const one = (chosen: Task[]) => chosen.length === 1;
    addRowMenuItem({ name: 'openFile', label: '打开文件', after: 'copyMagnet', separatorBefore: true, inDetails: true,
      available: hostAvailable, enabled: one, run: (chosen) => this.openFile(chosen[0]) });
    addRowMenuItem({ name: 'revealFile', label: '打开所在文件夹', after: 'copyMagnet', inDetails: true,
      available: hostAvailable, enabled: one, run: (chosen) => this.revealFile(chosen[0]) });
    addRowMenuItem({ name: 'trashTask', label: '删除任务和文件', after: 'copyMagnet', inDetails: true,
      available: hostAvailable, enabled: one, run: (chosen) => {
        this.trashTask(chosen[0]);
      } });
    if (!hostAvailable()) return;
    onHostEvent('newDownload', (data) => this.newDownload(data));
    onHostEvent('clipboardLink', (data) => {
      if (isObject(data) && typeof data.uri === 'string') this.offerClipboardLink(data.uri);
    });
  }

  private newDownload(data: unknown): void {
    const dialog = this.c.openNewTask();
    if (!isObject(data)) return;
    if (typeof data.uri === 'string' && data.uri) dialog.addLinks(data.uri);
    if (typeof data.torrent === 'string' && typeof data.name === 'string') {
      let bytes: Uint8Array;
      try {
        bytes = fromBase64(data.torrent);
      } catch (_e) {
        this.c.notices.show('程序交来的文件无法读取', 'error');
        return;
      }
      dialog.addFiles([new File([bytes], data.name)]);
    }
  }

  private offerClipboardLink(uri: string): void {
    if (!clipboardOffersOn()) return;
    this.c.notices.offer('剪贴板中有链接：' + (uri.length > 80 ? uri.slice(0, 80) + '…' : uri), [
      { text: '添加下载', act: () => this.c.openNewTask().addLinks(uri) },
      { text: '不再提示', act: () => setClipboardOffers(false) },
    ]);
  }

  /**
   * Speeds and active tasks for the icon's tooltip: sent when they change, at
   * most every two seconds (each message is a navigation the program cancels).
   */
  reportStatus(download: number, upload: number, active: number): void {
    if (!hostAvailable()) return;
    this.pendingStatus = { download: Math.max(0, download) || 0, upload: Math.max(0, upload) || 0, active: Math.max(0, Math.floor(active)) || 0 };
    if (this.statusTimer) return;
    this.sendStatus();
  }

  private sendStatus(): void {
    const status = this.pendingStatus;
    this.pendingStatus = null;
    if (!status) return;
    const text = JSON.stringify(status);
    if (text === this.lastStatus) return;
    this.lastStatus = text;
    hostCall('status', status).catch(() => undefined);
    this.statusTimer = window.setTimeout(() => {
      this.statusTimer = 0;
      this.sendStatus();
    }, 2000);
  }

  /** A balloon for a finished or failed task (the program shows each once). */
  notify(kind: 'complete' | 'error', name: string, gid: string): void {
    if (!hostAvailable()) return;
    hostCall('notify', { kind, name: name || gid, gid }).catch(() => undefined);
  }

  private async items(t: Task): Promise<TaskItems> {
    const s = (await this.c.client().call('aria2.tellStatus', [t.gid, ['dir', 'files', 'bittorrent']])) as {
      dir?: string; files?: Aria2File[]; bittorrent?: { info?: { name?: string } };
    };
    const items = taskItems(s.dir || '', s.files || [], (s.bittorrent && s.bittorrent.info && s.bittorrent.info.name) || '');
    if (!items) throw new Error('这个任务还没有文件');
    return items;
  }

  private report(e: unknown): void {
    this.c.notices.show(e instanceof Error ? e.message : String(e), 'error');
  }

  /** "打开文件" */
  openFile(t: Task): void {
    this.items(t).then((i) => hostCall('open', { path: i.main })).catch((e) => this.report(e));
  }

  /** "打开所在文件夹" */
  revealFile(t: Task): void {
    this.items(t).then((i) => hostCall('reveal', { path: i.main })).catch((e) => this.report(e));
  }

  /**
   * "删除任务和文件": a running task is paused first (aria2 keeps its files
   * open), the program asks the user and moves the files to the Recycle
   * Bin, then the task goes; a cancelled question resumes it.
   */
  async trashTask(t: Task): Promise<void> {
    const client = this.c.client();
    const running = t.status === 'active' || t.status === 'waiting';
    try {
      const items = await this.items(t);
      if (running) await client.call('aria2.forcePause', [t.gid]);
      let answer: unknown;
      try {
        answer = await hostCall('trash', { name: t.name || t.gid, paths: items.trash });
      } catch (e) {
        if (running) await client.call('aria2.unpause', [t.gid]).catch(() => undefined);
        throw e;
      }
      if (isObject(answer) && answer.cancelled) {
        if (running) await client.call('aria2.unpause', [t.gid]).catch(() => undefined);
        return;
      }
      const stopped = t.status === 'complete' || t.status === 'error' || t.status === 'removed';
      if (!stopped) await client.call('aria2.forceRemove', [t.gid]).catch(() => undefined);
      await client.call('aria2.removeDownloadResult', [t.gid]).catch(() => undefined);
      this.c.notices.show('已删除任务，文件已移到回收站：' + (t.name || t.gid), 'ok');
    } catch (e) {
      this.report(e);
    } finally {
      this.c.changed();
    }
  }
}
