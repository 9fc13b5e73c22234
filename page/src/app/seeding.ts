// Seeding what the program's torrent window has just made. The program sends
// the .torrent it wrote and the folder that holds the source (the source's
// parent); aria2 checks the data found there and seeds it, downloading nothing.
import { hostAvailable, onHostEvent } from '../host';
import { RpcClient } from '../rpc/client';
import { Notices } from '../views/notices';

export interface SeedContext {
  client(): RpcClient;
  notices: Notices;
  changed(): void;
}

export interface SeedRequest {
  torrent: string;
  dir: string;
  /** "<index>=<path below dir>" per file, when the torrent names its folder otherwise than the disk does. */
  indexOut: string[];
}

const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;
// A full path: a drive ("C:\"), a share ("\\server\"), or an engine that
// runs elsewhere ("/").
const FULL_PATH = /^([A-Za-z]:[\\/]|\\\\[^\\]|\/)/;
// A .torrent of 100,000 pieces takes 2 MB; the program questions more.
const MAX_TORRENT_CHARS = 64 * 1024 * 1024;
// eslint-disable-next-line no-control-regex
const CONTROL = /[\u0000-\u001f]/;
// A file's place below dir: relative, with no step up out of it.
const INDEX_OUT = /^[1-9][0-9]*=[^\\/]/;

function isObject(v: unknown): v is { [k: string]: unknown } {
  return typeof v === 'object' && v !== null;
}

/** The event's data checked: the request, or the reason it is refused. */
export function seedRequestOf(data: unknown): SeedRequest | string {
  if (!isObject(data)) return '做种请求无法读取';
  const torrent = data.torrent;
  const dir = data.dir;
  if (typeof torrent !== 'string' || torrent.length === 0 || torrent.length > MAX_TORRENT_CHARS ||
      torrent.length % 4 !== 0 || !BASE64.test(torrent)) {
    return '做种请求中的种子无法读取';
  }
  if (typeof dir !== 'string' || !FULL_PATH.test(dir) || CONTROL.test(dir)) return '做种请求中的目录无效';
  const indexOut: string[] = [];
  if (data.indexOut !== undefined) {
    if (!Array.isArray(data.indexOut)) return '做种请求中的文件位置无效';
    for (const entry of data.indexOut as unknown[]) {
      if (typeof entry !== 'string' || !INDEX_OUT.test(entry) || CONTROL.test(entry)) return '做种请求中的文件位置无效';
      const path = entry.slice(entry.indexOf('=') + 1);
      if (path.indexOf(':') >= 0 || path.split(/[\\/]/).indexOf('..') >= 0) return '做种请求中的文件位置无效';
      indexOut.push(entry);
    }
  }
  return { torrent, dir, indexOut };
}

/** Adds the torrent to aria2 to check its data in `dir` and seed it. */
export async function seedMadeTorrent(c: SeedContext, data: unknown): Promise<void> {
  const request = seedRequestOf(data);
  if (typeof request === 'string') {
    c.notices.show(request, 'error');
    return;
  }
  try {
    // Without the check aria2 would take the files there for a download of
    // its own and fetch them again.
    const options: { [name: string]: string | string[] } = { dir: request.dir, 'check-integrity': 'true' };
    if (request.indexOut.length > 0) options['index-out'] = request.indexOut;
    await c.client().call('aria2.addTorrent', [request.torrent, [], options]);
    c.notices.show('已开始做种：校验完成后即开始上传', 'ok');
    c.changed();
  } catch (e) {
    c.notices.show('无法开始做种：' + (e as Error).message, 'error');
  }
}

export function installSeeding(c: SeedContext): void {
  if (!hostAvailable()) return;
  onHostEvent('seedTorrent', (data) => {
    void seedMadeTorrent(c, data);
  });
}
