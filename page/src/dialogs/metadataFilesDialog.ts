// Choosing the files of a magnet's torrent once its metadata has arrived: the
// task the engine made from it waits paused (pause-metadata) until the user
// says which files to download.
//
//  ┌ 选择要下载的文件 ───────────────────────┐
//  │ 名称：已选 3 / 5 个文件          [全选] │
//  │ ┌ file tree ─────────────────────────┐  │
//  │ └────────────────────────────────────┘  │
//  │                     [稍后] [开始下载]    │
//  └──────────────────────────────────────────┘
import { Dialog } from './dialog';
import { el, button } from '../views/dom';
import { FileTreeView } from '../views/fileTreeView';
import { FileInput, relativePath } from '../model/fileTree';
import { Aria2Status } from '../model/types';
import { formatBytes } from '../format';

export interface MetadataFilesHooks {
  /** Starts the task with the chosen 1-based file indexes; '' on success, else an error text. */
  start(indexes: number[]): Promise<string>;
}

export function openMetadataFilesDialog(task: Aria2Status, hooks: MetadataFilesHooks): void {
  const files = task.files || [];
  const name = (task.bittorrent && task.bittorrent.info && task.bittorrent.info.name) || task.gid;
  const inputs: FileInput[] = files.map((f) => ({
    index: Number(f.index),
    path: f.path ? relativePath(f.path, task.dir || '') : ['（未知）'],
    length: Number(f.length) || 0,
    completed: 0,
    selected: f.selected !== 'false',
  }));
  const d = new Dialog('选择要下载的文件', 'dialog-wide dialog-metadata-files');
  const title = el('div', 'tree-title');
  title.title = name;
  const tree = new FileTreeView(false);
  const box = el('div', 'tree-box');
  const tools = el('div', 'tree-tools');
  tools.appendChild(title);
  tools.appendChild(button('全选', () => tree.setAll(true), 'btn btn-small'));
  box.appendChild(tools);
  box.appendChild(tree.root);
  d.body.appendChild(box);
  const error = el('div', 'form-error');
  d.body.appendChild(error);
  let chosen = inputs.filter((f) => f.selected).map((f) => f.index);
  const total = inputs.reduce((s, f) => s + f.length, 0);
  const showTitle = () => {
    title.textContent = name + '：已选 ' + chosen.length + ' / ' + inputs.length + ' 个文件，共 ' + formatBytes(total);
  };
  tree.onChange = (selected) => {
    chosen = selected;
    showTitle();
  };
  tree.setFiles(inputs);
  showTitle();
  d.addButton('稍后', () => d.close());
  d.addButton('开始下载', () => {
    if (chosen.length === 0) {
      error.textContent = '请至少选择一个文件';
      return;
    }
    hooks.start(chosen).then((err) => {
      if (err) error.textContent = err;
      else d.close();
    });
  }, true);
  d.open();
  tree.render();
}
