// Virtualised view of a file tree with check boxes: tens of thousands of files
// cost only the rows on screen.
import { FolderNode, TreeRow, buildTree, flatten, folderSelection, folderTotals, forEachFile, FileInput, selectedIndexes } from '../model/fileTree';
import { el, setText } from './dom';
import { formatBytes, formatPercent } from '../format';

const ROW = 24;

interface RowView {
  /** Last written top, indent and visibility: style writes only when they change. */
  top: number;
  indent: number;
  shown: boolean;
  root: HTMLElement;
  toggle: HTMLElement;
  check: HTMLInputElement;
  name: HTMLElement;
  size: HTMLElement;
  progress: HTMLElement;
  index: number;
}

export class FileTreeView {
  readonly root: HTMLElement;
  private viewport: HTMLElement;
  private spacer: HTMLElement;
  private tree: FolderNode = buildTree([]);
  private rows: TreeRow[] = [];
  private pool: RowView[] = [];
  private showProgress: boolean;
  private queued = false;
  /** Called after the user changed the selection. */
  onChange: (selected: number[]) => void = () => undefined;
  private editable = true;
  /** Folders the user opened or closed, kept across reloads by path. */
  private folderState = new Map<string, boolean>();

  constructor(showProgress: boolean) {
    this.showProgress = showProgress;
    this.root = el('div', 'file-tree');
    this.viewport = el('div', 'file-tree-viewport');
    this.spacer = el('div', 'list-spacer');
    this.viewport.appendChild(this.spacer);
    this.root.appendChild(this.viewport);
    this.viewport.addEventListener('scroll', () => this.queue());
  }

  setEditable(editable: boolean): void {
    this.editable = editable;
    this.render();
  }

  setFiles(files: FileInput[]): void {
    this.tree = buildTree(files);
    this.restoreFolders(this.tree, '');
    this.relayout();
  }

  /** Updates sizes and progress in place when the file list is the same one. */
  updateProgress(files: FileInput[]): boolean {
    const byIndex = new Map<number, FileInput>();
    for (const f of files) byIndex.set(f.index, f);
    let same = true;
    let count = 0;
    forEachFile(this.tree, (leaf) => {
      count++;
      const f = byIndex.get(leaf.index);
      if (!f) {
        same = false;
        return;
      }
      leaf.completed = f.completed;
      leaf.length = f.length;
      leaf.selected = f.selected;
    });
    if (!same || count !== files.length) return false;
    this.render();
    return true;
  }

  selected(): number[] {
    return selectedIndexes(this.tree);
  }

  setAll(selected: boolean): void {
    forEachFile(this.tree, (f) => { f.selected = selected; });
    this.render();
    this.onChange(this.selected());
  }

  private restoreFolders(node: FolderNode, prefix: string): void {
    for (const f of node.folders) {
      const key = prefix + '/' + f.name;
      const state = this.folderState.get(key);
      if (state !== undefined) f.expanded = state;
      this.restoreFolders(f, key);
    }
  }

  private relayout(): void {
    this.rows = flatten(this.tree);
    this.spacer.style.height = this.rows.length * ROW + 'px';
    this.render();
  }

  private queue(): void {
    if (this.queued) return;
    this.queued = true;
    window.requestAnimationFrame(() => {
      this.queued = false;
      this.render();
    });
  }

  private makeRow(): RowView {
    const root = el('div', 'tree-row');
    const toggle = el('span', 'tree-toggle');
    const check = el('input');
    check.type = 'checkbox';
    const name = el('span', 'tree-name');
    const size = el('span', 'tree-size');
    const progress = el('span', 'tree-progress');
    root.appendChild(toggle);
    root.appendChild(check);
    root.appendChild(name);
    root.appendChild(size);
    if (this.showProgress) root.appendChild(progress);
    const view: RowView = { root, toggle, check, name, size, progress, index: -1, top: -1, indent: -1, shown: true };
    toggle.addEventListener('click', () => this.toggleFolder(view.index));
    name.addEventListener('dblclick', () => this.toggleFolder(view.index));
    check.addEventListener('change', () => this.checkRow(view.index, check.checked));
    this.viewport.appendChild(root);
    return view;
  }

  private folderKey(target: FolderNode): string {
    const path: string[] = [];
    const find = (node: FolderNode, trail: string[]): boolean => {
      for (const f of node.folders) {
        if (f === target || find(f, trail.concat(f.name))) {
          if (f === target) path.push(...trail.concat(f.name));
          return true;
        }
      }
      return false;
    };
    find(this.tree, []);
    return '/' + path.join('/');
  }

  private toggleFolder(index: number): void {
    const row = this.rows[index];
    if (!row || !row.folder) return;
    row.folder.expanded = !row.folder.expanded;
    this.folderState.set(this.folderKey(row.folder), row.folder.expanded);
    this.relayout();
  }

  private checkRow(index: number, checked: boolean): void {
    const row = this.rows[index];
    if (!row) return;
    if (!this.editable) {
      this.render();
      return;
    }
    if (row.folder) forEachFile(row.folder, (f) => { f.selected = checked; });
    else if (row.file) row.file.selected = checked;
    const chosen = this.selected();
    if (chosen.length === 0) {
      // aria2 needs at least one file: undo and keep the last one.
      if (row.folder) forEachFile(row.folder, (f) => { f.selected = true; });
      else if (row.file) row.file.selected = true;
      this.render();
      return;
    }
    this.render();
    this.onChange(chosen);
  }

  render(): void {
    const vp = this.viewport;
    const height = vp.clientHeight || 300;
    const first = Math.max(0, Math.floor(vp.scrollTop / ROW) - 2);
    const count = Math.max(0, Math.min(this.rows.length - first, Math.ceil(height / ROW) + 4));
    while (this.pool.length < count) this.pool.push(this.makeRow());
    for (let i = 0; i < this.pool.length; i++) {
      const view = this.pool[i];
      if (i >= count) {
        if (view.shown) view.root.style.display = 'none';
        view.shown = false;
        view.index = -1;
        continue;
      }
      const index = first + i;
      const row = this.rows[index];
      view.index = index;
      if (!view.shown) view.root.style.display = '';
      view.shown = true;
      if (view.top !== index) view.root.style.top = index * ROW + 'px';
      view.top = index;
      if (view.indent !== row.depth) view.root.style.paddingLeft = 4 + row.depth * 16 + 'px';
      view.indent = row.depth;
      if (view.check.disabled === this.editable) view.check.disabled = !this.editable;
      if (row.folder) {
        const state = folderSelection(row.folder);
        const totals = folderTotals(row.folder);
        setText(view.toggle, row.folder.expanded ? '▾' : '▸');
        view.check.checked = state !== 'none';
        view.check.indeterminate = state === 'some';
        setText(view.name, row.folder.name);
        setText(view.size, formatBytes(totals.length));
        setText(view.progress, formatPercent(totals.completed, totals.length));
        if (!view.root.classList.contains('folder')) view.root.classList.add('folder');
      } else if (row.file) {
        setText(view.toggle, '');
        view.check.checked = row.file.selected;
        view.check.indeterminate = false;
        setText(view.name, row.file.name);
        setText(view.size, formatBytes(row.file.length));
        setText(view.progress, formatPercent(row.file.completed, row.file.length));
        if (view.root.classList.contains('folder')) view.root.classList.remove('folder');
      }
      if (view.name.title !== view.name.textContent) view.name.title = view.name.textContent || '';
    }
  }
}
