// What acts on the engine as a whole: global speed limits, the global options
// editor and adding new tasks.
import { MulticallEntry } from '../rpc/client';
import { RpcError } from '../rpc/errors';
import { selectFileValue } from '../model/torrent';
import { parseSize, formatBytes } from '../format';
import { engineValue } from '../model/options';
import { Shell } from '../views/shell';
import { Notices } from '../views/notices';
import { openGlobalOptionsDialog } from '../dialogs/globalOptionsDialog';
import { NewTaskRequest } from '../dialogs/newTaskDialog';
import { Connection } from './connection';

export interface EngineContext {
  connection: Connection;
  shell: Shell;
  notices: Notices;
  changed(): void;
}

export async function applyLimits(c: EngineContext): Promise<void> {
  const s = c.shell;
  const down = s.downLimit.value.trim() || '0';
  const up = s.upLimit.value.trim() || '0';
  if (isNaN(parseSize(down)) || isNaN(parseSize(up))) {
    s.limitError.textContent = '限速应为大小，如 0、500K、2M';
    return;
  }
  s.limitError.textContent = '';
  const shown = (v: string) => (parseSize(v) ? formatBytes(parseSize(v)) + '/s' : '不限');
  try {
    await c.connection.client.call('aria2.changeGlobalOption', [{
      'max-overall-download-limit': engineValue('max-overall-download-limit', down),
      'max-overall-upload-limit': engineValue('max-overall-upload-limit', up),
    }]);
    c.notices.show('全局限速：下载 ' + shown(down) + '，上传 ' + shown(up), 'ok');
  } catch (e) {
    s.limitError.textContent = (e as Error).message;
  }
}

export async function openGlobalOptions(c: EngineContext): Promise<void> {
  const client = c.connection.client;
  let options: { [name: string]: string };
  try {
    options = (await client.call('aria2.getGlobalOption')) as { [name: string]: string };
  } catch (e) {
    c.notices.show('无法读取全局设置：' + (e as Error).message, 'error');
    return;
  }
  openGlobalOptionsDialog({
    version: c.connection.version,
    features: c.connection.features,
    options,
    apply: (changes) => client.call('aria2.changeGlobalOption', [engineValues(changes)]).then(() => {
      c.notices.show('已应用全局设置', 'ok');
      return '';
    }, (e: Error) => e.message),
    saveSession: () => client.call('aria2.saveSession').then(() => '', (e: Error) => e.message),
  });
}

function engineValues(changes: { [name: string]: string }): { [name: string]: string } {
  const out: { [name: string]: string } = {};
  for (const name of Object.keys(changes)) out[name] = engineValue(name, changes[name]);
  return out;
}

/** Adds what the new-download dialog collected; '' on success, else the text the dialog shows. */
export async function submitNew(c: EngineContext, r: NewTaskRequest): Promise<string> {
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
    const out = await c.connection.client.multicall(calls);
    const failed = out.filter((o) => !o.ok) as Array<{ ok: false; error: RpcError }>;
    c.changed();
    if (failed.length > 0) return failed.length + ' 个任务添加失败：' + failed[0].error.message;
    c.notices.show('已添加 ' + calls.length + ' 个任务', 'ok');
    return '';
  } catch (e) {
    return c.connection.describe(e);
  }
}
