// Which paths of a task the program's file actions are given.
import { Aria2File } from '../model/types';

/** The file or top folder a task's row stands for, and every path of it to delete with it. */
export interface TaskItems {
  /** What "open" and "reveal" act on: the single file, or the torrent's folder. */
  main: string;
  /** The task's files or folder and aria2's control file. */
  trash: string[];
}

function joinPath(dir: string, name: string): string {
  if (!dir) return name;
  return /[\\/]$/.test(dir) ? dir + name : dir + '/' + name;
}

export function taskItems(dir: string, files: Aria2File[], btName: string): TaskItems | null {
  const paths = files.map((f) => f.path).filter((p) => !!p && p.indexOf('[METADATA]') !== 0);
  if (paths.length === 0) return null;
  if (btName && paths.length > 1) {
    const folder = joinPath(dir, btName);
    return { main: folder, trash: [folder, folder + '.aria2'] };
  }
  return { main: paths[0], trash: paths.concat(paths.map((p) => p + '.aria2')) };
}
