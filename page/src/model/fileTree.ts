// A file list as a tree of folders, flattened into the visible rows that the
// virtualised view draws. Indexes are aria2's 1-based file indexes.

export interface FileLeaf {
  index: number;
  name: string;
  length: number;
  completed: number;
  selected: boolean;
}

export interface FolderNode {
  name: string;
  folders: FolderNode[];
  files: FileLeaf[];
  expanded: boolean;
  depth: number;
}

export interface TreeRow {
  depth: number;
  folder: FolderNode | null;
  file: FileLeaf | null;
}

export interface FileInput {
  index: number;
  path: string[];
  length: number;
  completed: number;
  selected: boolean;
}

export function buildTree(files: FileInput[]): FolderNode {
  const root: FolderNode = { name: '', folders: [], files: [], expanded: true, depth: -1 };
  const lookup = new Map<FolderNode, Map<string, FolderNode>>();
  for (const f of files) {
    let node = root;
    for (let i = 0; i < f.path.length - 1; i++) {
      let children = lookup.get(node);
      if (!children) {
        children = new Map();
        lookup.set(node, children);
      }
      let next = children.get(f.path[i]);
      if (!next) {
        next = { name: f.path[i], folders: [], files: [], expanded: node === root, depth: node.depth + 1 };
        children.set(f.path[i], next);
        node.folders.push(next);
      }
      node = next;
    }
    node.files.push({ index: f.index, name: f.path[f.path.length - 1] || '', length: f.length, completed: f.completed, selected: f.selected });
  }
  return root;
}

/** Splits an engine path below the task's folder into components. */
export function relativePath(path: string, dir: string): string[] {
  let p = path.replace(/\\/g, '/');
  const d = dir.replace(/\\/g, '/').replace(/\/+$/, '');
  if (d && p.indexOf(d + '/') === 0) p = p.slice(d.length + 1);
  return p.split('/').filter((c) => c !== '');
}

export function flatten(root: FolderNode): TreeRow[] {
  const rows: TreeRow[] = [];
  const walk = (node: FolderNode) => {
    for (const f of node.folders) {
      rows.push({ depth: f.depth, folder: f, file: null });
      if (f.expanded) walk(f);
    }
    for (const file of node.files) rows.push({ depth: node.depth + 1, folder: null, file });
  };
  walk(root);
  return rows;
}

export function forEachFile(node: FolderNode, fn: (f: FileLeaf) => void): void {
  for (const f of node.folders) forEachFile(f, fn);
  for (const f of node.files) fn(f);
}

/** 'all', 'none' or 'some' of a folder's files are selected. */
export function folderSelection(node: FolderNode): 'all' | 'none' | 'some' {
  let any = false;
  let all = true;
  forEachFile(node, (f) => {
    if (f.selected) any = true;
    else all = false;
  });
  return all ? 'all' : any ? 'some' : 'none';
}

export function folderTotals(node: FolderNode): { length: number; completed: number } {
  let length = 0;
  let completed = 0;
  forEachFile(node, (f) => {
    length += f.length;
    completed += f.completed;
  });
  return { length, completed };
}

export function selectedIndexes(root: FolderNode): number[] {
  const out: number[] = [];
  forEachFile(root, (f) => {
    if (f.selected) out.push(f.index);
  });
  return out;
}
