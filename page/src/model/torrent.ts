// Reads the parts of a .torrent file the new-download dialog shows:
// the name, the comment and the file list in the order aria2 numbers them.
import { BDict, BValue, decodeBencode, utf8Text } from './bencode';

export interface TorrentFile {
  /** 1-based, as aria2's select-file counts. */
  index: number;
  path: string[];
  length: number;
}

export interface TorrentInfo {
  name: string;
  comment: string;
  files: TorrentFile[];
  totalLength: number;
}

function isDict(v: BValue | undefined): v is BDict {
  return typeof v === 'object' && v !== null && !(v instanceof Uint8Array) && !Array.isArray(v);
}

function text(v: BValue | undefined): string {
  return v instanceof Uint8Array ? utf8Text(v) : '';
}

function preferUtf8(d: BDict, key: string): string {
  const u = d[key + '.utf-8'];
  return u instanceof Uint8Array ? utf8Text(u) : text(d[key]);
}

/** Throws BencodeError for broken bencode and Error for a structure that is not a torrent. */
export function readTorrent(bytes: Uint8Array): TorrentInfo {
  const root = decodeBencode(bytes);
  if (!isDict(root) || !isDict(root.info)) throw new Error('not a torrent: no info dictionary');
  const info = root.info;
  const name = preferUtf8(info, 'name');
  const comment = preferUtf8(root, 'comment');
  const files: TorrentFile[] = [];
  if (Array.isArray(info.files)) {
    info.files.forEach((entry, i) => {
      if (!isDict(entry)) throw new Error('not a torrent: bad file entry');
      const rawPath = Array.isArray(entry['path.utf-8']) ? entry['path.utf-8'] : entry.path;
      if (!Array.isArray(rawPath)) throw new Error('not a torrent: file without path');
      const length = typeof entry.length === 'number' ? entry.length : 0;
      files.push({ index: i + 1, path: rawPath.map(text), length });
    });
  } else {
    const length = typeof info.length === 'number' ? info.length : 0;
    files.push({ index: 1, path: [name], length });
  }
  let totalLength = 0;
  for (const f of files) totalLength += f.length;
  return { name, comment, files, totalLength };
}

/** aria2's select-file value for the chosen 1-based indexes, as compact ranges: "1-3,7". */
export function selectFileValue(indexes: number[]): string {
  const sorted = indexes.slice().sort((a, b) => a - b);
  const parts: string[] = [];
  let i = 0;
  while (i < sorted.length) {
    let j = i;
    while (j + 1 < sorted.length && sorted[j + 1] === sorted[j] + 1) j++;
    parts.push(j > i ? sorted[i] + '-' + sorted[j] : String(sorted[i]));
    i = j + 1;
  }
  return parts.join(',');
}

/** A magnet link for an info-hash, with the task's name and trackers when known. */
export function magnetLink(infoHash: string, name?: string, trackers?: string[]): string {
  let link = 'magnet:?xt=urn:btih:' + infoHash;
  if (name) link += '&dn=' + encodeURIComponent(name);
  for (const t of trackers || []) link += '&tr=' + encodeURIComponent(t);
  return link;
}

/** Base64 of bytes, for aria2.addTorrent and aria2.addMetalink. */
export function toBase64(bytes: Uint8Array): string {
  let binary = '';
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode.apply(null, Array.prototype.slice.call(bytes.subarray(i, i + chunk)) as number[]);
  }
  return btoa(binary);
}
