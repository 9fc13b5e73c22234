// What the user does to the chosen tasks: pause, resume, remove, retry, move in
// the queue, copy links, choose files. Each action reports its failures as a notice.
import { RpcClient, MulticallEntry } from '../rpc/client';
import { RpcError } from '../rpc/errors';
import { Task } from '../model/tasks';
import { Aria2File, Aria2Status } from '../model/types';
import { magnetLink, selectFileValue } from '../model/torrent';
import { Notices } from '../views/notices';
import { copyText } from '../views/dom';
import { confirmAction } from '../dialogs/confirmDialog';
import { openTaskOptionsDialog } from '../dialogs/taskOptionsDialog';
import { engineValue } from '../model/options';
import { queueMoveCalls, pauseCall, resumeCall, removeCall, canRetry, retryOptions, QueueMove } from './queue';
import { probe } from './probe';

export interface ActionContext {
  client(): RpcClient;
  /** The chosen tasks, in list order. */
  chosen(): Task[];
  notices: Notices;
  /** Something changed in the engine: refresh shortly. */
  changed(): void;
}

export class TaskActions {
  private c: ActionContext;

  constructor(context: ActionContext) {
    this.c = context;
  }

  pause(): void {
    this.run(this.c.chosen().map(pauseCall), '暂停');
  }

  resume(): void {
    this.run(this.c.chosen().map(resumeCall), '开始');
  }

  /** Space: pause what runs, resume what is paused. */
  togglePause(): void {
    const c = this.c.chosen();
    if (c.some((t) => t.status === 'active' || t.status === 'waiting')) this.run(c.map(pauseCall), '暂停');
    else this.run(c.map(resumeCall), '开始');
  }

  move(move: QueueMove): void {
    this.run(queueMoveCalls(this.c.chosen(), move), '移动');
  }

  pauseAll(): void {
    this.run([{ methodName: 'aria2.pauseAll', params: [] }], '全部暂停');
  }

  resumeAll(): void {
    this.run([{ methodName: 'aria2.unpauseAll', params: [] }], '全部开始');
  }

  purge(): void {
    this.run([{ methodName: 'aria2.purgeDownloadResult', params: [] }], '清除');
  }

  /** Ends seeding: with no seed time left the engine finishes the task at once. */
  stopSeeding(): void {
    const seeding = this.c.chosen().filter((t) => t.status === 'active' && t.seeder);
    this.run(seeding.map((t) => ({ methodName: 'aria2.changeOption', params: [t.gid, { 'seed-time': '0' }] })), '停止做种');
  }

  /** Opens the options of the chosen running, waiting or paused tasks; the changes go to each. */
  async taskOptions(): Promise<void> {
    const tasks = this.c.chosen().filter((t) => t.status === 'active' || t.status === 'waiting' || t.status === 'paused');
    if (tasks.length === 0) return;
    let options: { [name: string]: string };
    try {
      options = (await this.c.client().call('aria2.getOption', [tasks[0].gid])) as { [name: string]: string };
    } catch (e) {
      this.c.notices.show('无法读取任务设置：' + (e as Error).message, 'error');
      return;
    }
    openTaskOptionsDialog({
      title: tasks.length === 1 ? tasks[0].name || tasks[0].gid : tasks.length + ' 个任务',
      options,
      bt: tasks.some((t) => t.infoHash !== ''),
      apply: async (changes) => {
        try {
          const values: { [name: string]: string } = {};
          for (const name of Object.keys(changes)) values[name] = engineValue(name, changes[name]);
          const out = await this.c.client().multicall(tasks.map((t) => ({ methodName: 'aria2.changeOption', params: [t.gid, values] })));
          const failed = out.filter((o) => !o.ok) as Array<{ ok: false; error: RpcError }>;
          this.c.changed();
          if (failed.length > 0) return failed.length + ' 个任务未能更改：' + failed[0].error.message;
          this.c.notices.show('已更改任务设置', 'ok');
          return '';
        } catch (e) {
          return (e as Error).message;
        }
      },
    });
  }

  /** Runs the calls that apply (null ones do not) as one multicall; true when all succeeded. */
  async run(calls: Array<MulticallEntry | null>, what: string): Promise<boolean> {
    const real = calls.filter((c): c is MulticallEntry => c !== null);
    if (real.length === 0) return true;
    try {
      const out = await this.c.client().multicall(real);
      const failed = out.filter((o) => !o.ok) as Array<{ ok: false; error: RpcError }>;
      if (failed.length > 0) this.c.notices.show(what + '：' + failed.length + ' 项失败（' + failed[0].error.message + '）', 'error');
      this.c.changed();
      return failed.length === 0;
    } catch (e) {
      this.c.notices.show(what + '失败：' + (e as Error).message, 'error');
      return false;
    }
  }

  remove(): void {
    const c = this.c.chosen();
    if (c.length === 0) return;
    const text = c.length === 1 ? '删除任务"' + (c[0].name || c[0].gid) + '"？' : '删除选中的 ' + c.length + ' 个任务？';
    confirmAction('删除任务', text + '已下载的文件会保留在磁盘上。', '删除').then((ok) => {
      if (ok) this.run(c.map(removeCall), '删除');
    });
  }

  async retry(): Promise<void> {
    const client = this.c.client();
    for (const t of this.c.chosen().filter(canRetry)) {
      try {
        const out = await client.multicall([
          { methodName: 'aria2.getFiles', params: [t.gid] },
          { methodName: 'aria2.getOption', params: [t.gid] },
        ]);
        const files = out[0].ok ? ((out[0] as { value: unknown }).value as Aria2File[]) : [];
        const options = out[1].ok ? retryOptions((out[1] as { value: unknown }).value as { [k: string]: string }) : {};
        const uris: string[] = [];
        for (const f of files) for (const u of f.uris || []) if (uris.indexOf(u.uri) < 0) uris.push(u.uri);
        if (uris.length === 0 && t.infoHash) uris.push(magnetLink(t.infoHash, t.name));
        if (uris.length === 0) {
          this.c.notices.show('无法重试：' + (t.name || t.gid) + ' 没有可用的链接', 'error');
          continue;
        }
        await client.call('aria2.addUri', [uris, options]);
        await client.call('aria2.removeDownloadResult', [t.gid]);
      } catch (e) {
        this.c.notices.show('重试失败：' + (e as Error).message, 'error');
      }
    }
    this.c.changed();
  }

  async copyLinks(): Promise<void> {
    const c = this.c.chosen();
    if (c.length === 0) return;
    try {
      const out = await this.c.client().multicall(c.map((t) => ({ methodName: 'aria2.getFiles', params: [t.gid] })));
      const links: string[] = [];
      out.forEach((o, i) => {
        const files = o.ok ? (o.value as Aria2File[]) : [];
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
      this.c.notices.show('复制失败：' + (e as Error).message, 'error');
    }
  }

  async copyMagnets(): Promise<void> {
    const c = this.c.chosen().filter((t) => t.infoHash);
    if (c.length === 0) {
      this.c.notices.show('选中的任务中没有 BT 任务', 'info');
      return;
    }
    try {
      const out = await this.c.client().multicall(c.map((t) => ({ methodName: 'aria2.tellStatus', params: [t.gid, ['bittorrent']] })));
      const links = out.map((o, i) => {
        const bt = o.ok ? (o.value as Aria2Status).bittorrent : undefined;
        const trackers: string[] = [];
        for (const tier of (bt && bt.announceList) || []) for (const u of tier) trackers.push(u);
        return magnetLink(c[i].infoHash, c[i].name, trackers);
      });
      this.copied(links);
    } catch (e) {
      this.c.notices.show('复制失败：' + (e as Error).message, 'error');
    }
  }

  private copied(links: string[]): void {
    const text = links.join('\n');
    probe.copied(text);
    if (links.length > 0 && copyText(text)) this.c.notices.show('已复制 ' + links.length + ' 个链接', 'ok');
    else this.c.notices.show('无法访问剪贴板', 'error');
  }

  async selectFiles(gid: string, indexes: number[]): Promise<void> {
    try {
      await this.c.client().call('aria2.changeOption', [gid, { 'select-file': selectFileValue(indexes) }]);
      this.c.notices.show('已更改要下载的文件', 'ok');
    } catch (e) {
      this.c.notices.show('更改文件选择失败：' + (e as Error).message, 'error');
    }
    this.c.changed();
  }
}
