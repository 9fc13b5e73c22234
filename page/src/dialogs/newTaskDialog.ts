// New download: links one per line, .torrent/.metalink files (picker or drop),
// per-task options, and for a local torrent the choice of files before it starts.
//
//  ┌ 新建下载 ──────────────────────────────────────┐
//  │ 链接（每行一个）                                 │
//  │ [                                              ] │
//  │ [选择种子/Metalink 文件…] a.torrent ×            │
//  │ ┌ 文件树（勾选要下载的文件）──────────────────┐ │
//  │ └─────────────────────────────────────────────┘ │
//  │ 下载目录 [   ]  文件名 [   ]  连接数 [ ] 分段 [ ]│
//  │ 限速 [ ] 引用页 [ ] User-Agent [ ]  请求头 [   ]  │
//  │ Cookie [ ]  [x] 磁力链接：获取元数据后暂停以选择文件 │
//  │                                 [取消] [开始下载] │
//  └──────────────────────────────────────────────────┘
import { Dialog } from './dialog';
import { el, input, labeled, clear, button } from '../views/dom';
import { FileTreeView } from '../views/fileTreeView';
import { readTorrent, selectFileValue, toBase64, TorrentInfo } from '../model/torrent';
import { formatBytes } from '../format';
import { specFor, validateOption, engineValue } from '../model/options';

export interface ChosenFile {
  fileName: string;
  kind: 'torrent' | 'metalink';
  base64: string;
  torrent: TorrentInfo | null;
  /** Chosen 1-based file indexes of a torrent; null means all. */
  selected: number[] | null;
}

export interface NewTaskRequest {
  uris: string[];
  files: ChosenFile[];
  options: { [name: string]: string | string[] };
}

export interface NewTaskHooks {
  submit(request: NewTaskRequest): Promise<string>; // '' when every task was added, else what failed
}

function readFile(file: File): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(new Uint8Array(reader.result as ArrayBuffer));
    reader.onerror = () => reject(new Error('cannot read ' + file.name));
    reader.readAsArrayBuffer(file);
  });
}

/** Splits the link box into links: one per line, blank lines and surrounding spaces dropped. */
export function parseLinks(text: string): string[] {
  return text.split(/\r?\n/).map((l) => l.trim()).filter((l) => l !== '');
}

/** The per-task numbers the dialog takes, checked as the options editor checks them. */
const CHECKED = ['max-connection-per-server', 'split', 'max-download-limit'];

function checkField(name: string, text: string): string {
  return text.trim() === '' ? '' : validateOption(specFor(name), text);
}

export function isSupportedLink(link: string): boolean {
  return /^(https?|ftp|sftp):\/\/\S+$/i.test(link) || /^magnet:\?\S+$/i.test(link);
}

export class NewTaskDialog {
  private dialog: Dialog;
  private links: HTMLTextAreaElement;
  private chosen: ChosenFile[] = [];
  private fileList: HTMLElement;
  private treeBox: HTMLElement;
  private treeTitle: HTMLElement;
  private tree: FileTreeView;
  private treeFor: ChosenFile | null = null;
  private error: HTMLElement;
  private fields: { [name: string]: HTMLInputElement | HTMLTextAreaElement } = {};
  private pauseMetadata: HTMLInputElement;
  private hooks: NewTaskHooks;
  static current: NewTaskDialog | null = null;

  constructor(hooks: NewTaskHooks, defaultDir: string) {
    this.hooks = hooks;
    const d = (this.dialog = new Dialog('新建下载', 'dialog-wide dialog-new'));
    this.links = el('textarea', 'links');
    this.links.placeholder = 'HTTP、FTP 或磁力链接，每行一个';
    this.links.rows = 4;
    d.body.appendChild(labeled('链接', this.links));

    const picker = input('file');
    picker.multiple = true;
    picker.accept = '.torrent,.metalink,.meta4';
    picker.className = 'hidden-file';
    picker.addEventListener('change', () => {
      if (picker.files) this.addFiles(picker.files);
      picker.value = '';
    });
    const pickRow = el('div', 'field');
    pickRow.appendChild(el('span', 'field-label', '文件'));
    pickRow.appendChild(button('选择种子 / Metalink 文件…', () => picker.click()));
    pickRow.appendChild(picker);
    pickRow.appendChild(el('span', 'field-hint', '也可以把文件拖到页面上'));
    d.body.appendChild(pickRow);
    this.fileList = el('div', 'chosen-files');
    d.body.appendChild(this.fileList);

    this.treeBox = el('div', 'tree-box');
    this.treeTitle = el('div', 'tree-title');
    this.tree = new FileTreeView(false);
    this.tree.onChange = (selected) => {
      if (this.treeFor) this.treeFor.selected = selected;
      this.updateTreeTitle();
    };
    const treeTools = el('div', 'tree-tools');
    treeTools.appendChild(this.treeTitle);
    treeTools.appendChild(button('全选', () => this.tree.setAll(true), 'btn btn-small'));
    this.treeBox.appendChild(treeTools);
    this.treeBox.appendChild(this.tree.root);
    this.treeBox.style.display = 'none';
    d.body.appendChild(this.treeBox);

    const grid = el('div', 'option-grid');
    const field = (name: string, label: string, value = '', placeholder = '', multi = false) => {
      const control = multi ? el('textarea') : input('text', value, placeholder);
      if (multi) {
        (control as HTMLTextAreaElement).rows = 2;
        (control as HTMLTextAreaElement).placeholder = placeholder;
      }
      control.setAttribute('data-option', name);
      this.fields[name] = control;
      const row = labeled(label, control);
      if (CHECKED.indexOf(name) >= 0) {
        // Numbers are checked at the field as the user types.
        const error = el('span', 'field-error');
        error.setAttribute('data-error-for', name);
        row.appendChild(error);
        control.addEventListener('input', () => {
          const problem = checkField(name, control.value);
          error.textContent = problem;
          error.title = problem;
          control.classList.toggle('invalid', problem !== '');
        });
      }
      grid.appendChild(row);
    };
    field('dir', '下载目录', defaultDir);
    field('out', '文件名', '', '留空则使用服务器给出的名字');
    field('max-connection-per-server', '每服务器连接数', '', '1-16');
    field('split', '分段数', '', '如 5');
    field('max-download-limit', '限速', '', '如 500K、2M，0 为不限');
    field('referer', '引用页', '');
    field('user-agent', 'User-Agent', '');
    field('header', '请求头', '', '每行一个，如 Authorization: Bearer …', true);
    field('cookie', 'Cookie', '', 'name=value; name2=value2');
    d.body.appendChild(grid);

    this.pauseMetadata = input('checkbox');
    const pm = el('label', 'check');
    pm.appendChild(this.pauseMetadata);
    pm.appendChild(document.createTextNode('磁力链接：获取元数据后暂停，以便选择要下载的文件'));
    d.body.appendChild(pm);

    this.error = el('div', 'form-error');
    d.body.appendChild(this.error);
    d.addButton('取消', () => d.close());
    d.addButton('开始下载', () => this.submit(), true);
    d.onClose = () => {
      if (NewTaskDialog.current === this) NewTaskDialog.current = null;
    };
  }

  open(): void {
    NewTaskDialog.current = this;
    this.dialog.open();
  }

  /** Adds a link to the link box, on a line of its own after what is there. */
  addLinks(text: string): void {
    const now = this.links.value.replace(/\s+$/, '');
    this.links.value = now ? now + '\n' + text : text;
  }

  /** Adds .torrent and .metalink files; a torrent's file tree is read here, in the page. */
  addFiles(files: FileList | File[]): void {
    const list: File[] = [];
    for (let i = 0; i < files.length; i++) list.push(files[i]);
    for (const file of list) {
      const lower = file.name.toLowerCase();
      const kind = /\.(metalink|meta4)$/.test(lower) ? 'metalink' : 'torrent';
      readFile(file).then((bytes) => {
        let torrent: TorrentInfo | null = null;
        if (kind === 'torrent') {
          try {
            torrent = readTorrent(bytes);
          } catch (e) {
            this.error.textContent = file.name + ' 不是有效的种子文件（' + (e as Error).message + '）';
            return;
          }
        }
        const chosen: ChosenFile = { fileName: file.name, kind, base64: toBase64(bytes), torrent, selected: null };
        this.chosen.push(chosen);
        this.error.textContent = '';
        this.showFiles();
        if (torrent && torrent.files.length > 0) this.showTree(chosen);
      }, (e: Error) => {
        this.error.textContent = e.message;
      });
    }
  }

  private showFiles(): void {
    clear(this.fileList);
    for (const c of this.chosen) {
      const item = el('span', 'chosen-file');
      const label = c.torrent ? c.torrent.name + '（' + c.torrent.files.length + ' 个文件，' + formatBytes(c.torrent.totalLength) + '）' : c.fileName;
      const name = el('span', 'chosen-name', label);
      name.title = c.torrent && c.torrent.comment ? c.fileName + '\n' + c.torrent.comment : c.fileName;
      if (c.torrent) name.addEventListener('click', () => this.showTree(c));
      item.appendChild(name);
      item.appendChild(button('×', () => {
        this.chosen.splice(this.chosen.indexOf(c), 1);
        if (this.treeFor === c) {
          this.treeFor = null;
          this.treeBox.style.display = 'none';
        }
        this.showFiles();
      }, 'btn-icon', '移除'));
      this.fileList.appendChild(item);
    }
  }

  private showTree(c: ChosenFile): void {
    if (!c.torrent) return;
    this.treeFor = c;
    const chosen = c.selected;
    this.tree.setFiles(c.torrent.files.map((f) => ({
      index: f.index, path: c.torrent && c.torrent.files.length > 1 ? [c.torrent.name].concat(f.path) : f.path,
      length: f.length, completed: 0, selected: !chosen || chosen.indexOf(f.index) >= 0,
    })));
    this.treeBox.style.display = '';
    this.updateTreeTitle();
    this.tree.render();
  }

  private updateTreeTitle(): void {
    const c = this.treeFor;
    if (!c || !c.torrent) return;
    const n = c.selected ? c.selected.length : c.torrent.files.length;
    const comment = c.torrent.comment ? '  注释：' + c.torrent.comment : '';
    this.treeTitle.textContent = c.torrent.name + '：已选 ' + n + ' / ' + c.torrent.files.length + ' 个文件' + comment;
  }

  private collectOptions(): { options: { [name: string]: string | string[] }; problem: string } {
    const options: { [name: string]: string | string[] } = {};
    const value = (name: string) => this.fields[name].value.trim();
    if (value('dir')) options.dir = value('dir');
    if (value('out')) {
      if (/[\\/]/.test(value('out'))) return { options, problem: '文件名不能包含斜杠' };
      options.out = value('out');
    }
    for (const name of CHECKED) {
      const v = value(name);
      if (!v) continue;
      const problem = checkField(name, v);
      if (problem) return { options, problem: specFor(name).label + problem };
      options[name] = engineValue(name, v);
    }
    if (value('referer')) options.referer = value('referer');
    if (value('user-agent')) options['user-agent'] = value('user-agent');
    const headers = value('header').split(/\r?\n/).map((h) => h.trim()).filter((h) => h !== '');
    for (const h of headers) if (!/^[^:\s]+:/.test(h)) return { options, problem: '请求头应为"名称: 值"的形式：' + h };
    if (value('cookie')) headers.push('Cookie: ' + value('cookie'));
    if (headers.length > 0) options.header = headers;
    return { options, problem: '' };
  }

  private submit(): void {
    const uris = parseLinks(this.links.value);
    const bad = uris.filter((u) => !isSupportedLink(u));
    if (bad.length > 0) {
      this.error.textContent = '无法识别的链接：' + bad[0];
      return;
    }
    if (uris.length === 0 && this.chosen.length === 0) {
      this.error.textContent = '请填写链接或选择文件';
      return;
    }
    const { options, problem } = this.collectOptions();
    if (problem) {
      this.error.textContent = problem;
      return;
    }
    if (this.pauseMetadata.checked) options['pause-metadata'] = 'true';
    if (options.out && uris.length + this.chosen.length > 1) {
      this.error.textContent = '同时添加多个任务时不能指定文件名';
      return;
    }
    this.hooks.submit({ uris, files: this.chosen, options }).then((err) => {
      if (err) this.error.textContent = err;
      else this.dialog.close();
    });
  }
}

export { selectFileValue };
