// The detail pane of one task: overview, files, peers, servers, trackers,
// pieces and a speed chart. The controller asks only for what the open tab shows.
import { DetailTab } from '../model/planner';
import { Aria2Peer, Aria2Server, Aria2Status } from '../model/types';
import { el, clear, setText } from './dom';
import { FileTreeView } from './fileTreeView';
import { relativePath } from '../model/fileTree';
import { formatBytes, formatSpeed, formatPercent, formatTime, formatDuration, remainingSeconds } from '../format';
import { STATUS_LABELS, SEEDING_LABEL } from '../strings';
import { describeError } from '../model/taskErrors';
import { drawPieces, MAX_PIECES } from './piecesMap';
import { SpeedHistory, drawSpeedChart } from './speedChart';

const TABS: Array<{ tab: DetailTab; label: string; bt?: boolean; http?: boolean }> = [
  { tab: 'overview', label: '概览' },
  { tab: 'files', label: '文件' },
  { tab: 'peers', label: '用户', bt: true },
  { tab: 'servers', label: '服务器', http: true },
  { tab: 'trackers', label: 'Tracker', bt: true },
  { tab: 'pieces', label: '区块' },
  { tab: 'chart', label: '速度' },
];

export interface DetailEvents {
  onTab(tab: DetailTab): void;
  onClose(): void;
  onSelectFiles(gid: string, indexes: number[]): void;
}

export class DetailsPane {
  readonly root: HTMLElement;
  tab: DetailTab = 'overview';
  gid: string | null = null;
  isBt = false;
  fileCount = 0;
  private tabBar: HTMLElement;
  private tabButtons: Array<{ tab: DetailTab; node: HTMLElement; bt?: boolean; http?: boolean }> = [];
  private content: HTMLElement;
  private overview: HTMLElement;
  private overviewCells: { [key: string]: HTMLElement } = {};
  private tree: FileTreeView;
  private filesBox: HTMLElement;
  private filesKey = '';
  private table: HTMLElement;
  private canvasBox: HTMLElement;
  private canvas: HTMLCanvasElement;
  private note: HTMLElement;
  private events: DetailEvents;
  readonly history = new SpeedHistory();
  private title: HTMLElement;
  private actions: HTMLElement;

  constructor(events: DetailEvents) {
    this.events = events;
    this.root = el('section', 'details');
    this.root.style.display = 'none';
    const head = el('div', 'details-head');
    this.title = el('span', 'details-title');
    this.tabBar = el('div', 'tabs');
    for (const t of TABS) {
      const b = el('button', 'tab', t.label);
      b.type = 'button';
      b.setAttribute('data-tab', t.tab);
      b.addEventListener('click', () => this.selectTab(t.tab));
      this.tabButtons.push({ tab: t.tab, node: b, bt: t.bt, http: t.http });
      this.tabBar.appendChild(b);
    }
    const close = el('button', 'btn-icon', '×');
    close.type = 'button';
    close.title = '关闭详情';
    close.addEventListener('click', () => this.events.onClose());
    this.actions = el('span', 'details-actions');
    head.appendChild(this.tabBar);
    head.appendChild(this.title);
    head.appendChild(this.actions);
    head.appendChild(close);
    this.content = el('div', 'details-body');
    this.root.appendChild(head);
    this.root.appendChild(this.content);

    this.overview = el('div', 'kv');
    const rows: Array<[string, string]> = [
      ['gid', 'GID'], ['status', '状态'], ['dir', '下载目录'], ['size', '大小'], ['done', '已下载'], ['uploaded', '已上传'],
      ['speed', '速度'], ['eta', '剩余时间'], ['conn', '连接'], ['hash', 'Info Hash'], ['pieces', '分片'], ['seen', '加入时间（本页所见）'],
      ['created', '种子创建时间'], ['comment', '种子注释'], ['error', '错误'], ['follow', '相关任务'],
    ];
    for (const [key, label] of rows) {
      const k = el('div', 'kv-key', label);
      const v = el('div', 'kv-value');
      v.setAttribute('data-field', key);
      this.overviewCells[key] = v;
      this.overview.appendChild(k);
      this.overview.appendChild(v);
    }
    this.tree = new FileTreeView(true);
    this.tree.onChange = (indexes) => {
      if (this.gid) this.events.onSelectFiles(this.gid, indexes);
    };
    this.filesBox = el('div', 'files-box');
    this.filesBox.appendChild(this.tree.root);
    this.table = el('div', 'detail-table');
    this.canvasBox = el('div', 'canvas-box');
    this.canvas = el('canvas', 'detail-canvas');
    this.note = el('div', 'detail-note');
    this.canvasBox.appendChild(this.note);
    this.canvasBox.appendChild(this.canvas);
  }

  open(gid: string, name: string, isBt: boolean): void {
    if (this.gid !== gid) {
      this.history.clear();
      this.filesKey = '';
      this.fileCount = 0;
      this.tree.setFiles([]);
    }
    this.gid = gid;
    this.isBt = isBt;
    this.title.textContent = name;
    this.title.title = name;
    this.root.style.display = '';
    for (const b of this.tabButtons) b.node.style.display = (b.bt && !isBt) || (b.http && isBt) ? 'none' : '';
    if ((this.tab === 'peers' || this.tab === 'trackers') && !isBt) this.tab = 'overview';
    if (this.tab === 'servers' && isBt) this.tab = 'overview';
    this.showTab();
  }

  /** Buttons for the shown task that other parts of the page offer (the host program's, for example). */
  setActions(buttons: HTMLElement[]): void {
    clear(this.actions);
    for (const b of buttons) this.actions.appendChild(b);
  }

  /** Height in pixels, or 0 for the default share of the window. */
  setHeight(px: number): void {
    this.root.style.height = px > 0 ? px + 'px' : '';
  }

  height(): number {
    return this.root.offsetHeight;
  }

  close(): void {
    this.gid = null;
    this.root.style.display = 'none';
  }

  private selectTab(tab: DetailTab): void {
    this.tab = tab;
    if (tab === 'files') this.fileCount = 0; // read the list afresh
    this.showTab();
    this.events.onTab(tab);
  }

  private showTab(): void {
    for (const b of this.tabButtons) b.node.classList.toggle('active', b.tab === this.tab);
    clear(this.content);
    if (this.tab === 'overview') this.content.appendChild(this.overview);
    else if (this.tab === 'files') {
      this.content.appendChild(this.filesBox);
      this.tree.render();
    } else if (this.tab === 'pieces' || this.tab === 'chart') {
      this.content.appendChild(this.canvasBox);
      this.note.textContent = this.tab === 'chart' ? '' : '加载中…';
      if (this.tab === 'chart') this.drawChart();
    } else {
      clear(this.table);
      this.table.appendChild(el('div', 'detail-note', '加载中…'));
      this.content.appendChild(this.table);
    }
  }

  private drawChart(): void {
    drawSpeedChart(this.canvas, this.history);
  }

  update(s: Aria2Status, peers: Aria2Peer[] | null, servers: Aria2Server[] | null, seenAt: number): void {
    if (s.gid !== this.gid) return;
    this.history.push(Number(s.downloadSpeed) || 0, Number(s.uploadSpeed) || 0);
    if (this.tab === 'overview') this.updateOverview(s, seenAt);
    else if (this.tab === 'files' && s.files) this.updateFiles(s);
    else if (this.tab === 'peers' && peers) this.updatePeers(peers);
    else if (this.tab === 'servers' && servers) this.updateServers(servers);
    else if (this.tab === 'trackers' && s.bittorrent) this.updateTrackers(s);
    else if (this.tab === 'pieces') this.updatePieces(s);
    else if (this.tab === 'chart') this.drawChart();
  }

  private updateOverview(s: Aria2Status, seenAt: number): void {
    const c = this.overviewCells;
    const total = Number(s.totalLength) || 0;
    const done = Number(s.completedLength) || 0;
    setText(c.gid, s.gid);
    const seeding = s.status === 'active' && s.seeder === 'true';
    const ratio = done > 0 ? ((Number(s.uploadLength) || 0) / done).toFixed(2) : '-';
    setText(c.status, seeding ? SEEDING_LABEL + '（分享率 ' + ratio + '）' : s.status ? STATUS_LABELS[s.status] : '-');
    setText(c.dir, s.dir || '-');
    setText(c.size, formatBytes(total));
    setText(c.done, formatBytes(done) + '（' + formatPercent(done, total) + '）');
    setText(c.uploaded, formatBytes(s.uploadLength));
    setText(c.speed, '↓ ' + formatSpeed(s.downloadSpeed) + '  ↑ ' + formatSpeed(s.uploadSpeed));
    setText(c.eta, seeding ? '-' : s.status === 'active' ? formatDuration(remainingSeconds(total, done, Number(s.downloadSpeed) || 0)) : '-');
    setText(c.conn, (s.connections || '0') + (s.infoHash ? '，种子 ' + (s.numSeeders || '0') : ''));
    setText(c.hash, s.infoHash || '-');
    setText(c.pieces, s.numPieces ? s.numPieces + ' × ' + formatBytes(s.pieceLength) : '-');
    setText(c.seen, formatTime(seenAt));
    const bt = s.bittorrent;
    setText(c.created, bt && bt.creationDate ? formatTime(bt.creationDate) : '-');
    setText(c.comment, bt && bt.comment ? bt.comment : '-');
    const code = s.errorCode && s.errorCode !== '0' ? s.errorCode : '';
    setText(c.error, code ? describeError(code, s.errorMessage || '') : '-');
    const follow: string[] = [];
    if (s.following) follow.push('来自 ' + s.following);
    if (s.followedBy && s.followedBy.length) follow.push('后续 ' + s.followedBy.join('、'));
    if (s.belongsTo) follow.push('属于 ' + s.belongsTo);
    setText(c.follow, follow.length ? follow.join('；') : '-');
  }

  private updateFiles(s: Aria2Status): void {
    const files = s.files || [];
    this.fileCount = files.length;
    const dir = s.dir || '';
    const inputs = files.map((f) => ({
      index: Number(f.index),
      path: f.path ? relativePath(f.path, dir) : [f.uris && f.uris[0] ? f.uris[0].uri : '（未知）'],
      length: Number(f.length) || 0,
      completed: Number(f.completedLength) || 0,
      selected: f.selected === 'true',
    }));
    // Rebuild only when the list itself changed (count or paths); otherwise update in place.
    const key = files.length + '|' + (files.length ? files[0].path + '|' + files[files.length - 1].path : '');
    if (key !== this.filesKey || !this.tree.updateProgress(inputs)) {
      this.filesKey = key;
      this.tree.setFiles(inputs);
    }
    const finished = s.status === 'complete' || s.status === 'removed' || s.status === 'error';
    this.tree.setEditable(this.isBt && !finished);
  }

  private fillTable(headers: string[], rows: string[][], empty: string): void {
    clear(this.table);
    if (rows.length === 0) {
      this.table.appendChild(el('div', 'detail-note', empty));
      return;
    }
    const table = el('table');
    const head = el('tr');
    for (const h of headers) head.appendChild(el('th', '', h));
    table.appendChild(head);
    for (const r of rows) {
      const tr = el('tr');
      for (const cell of r) tr.appendChild(el('td', '', cell));
      table.appendChild(tr);
    }
    this.table.appendChild(table);
  }

  private updatePeers(peers: Aria2Peer[]): void {
    this.fillTable(['地址', '客户端', '下载速度', '上传速度', '进度', '种子'], peers.map((p) => [
      p.ip.indexOf(':') >= 0 ? '[' + p.ip + ']:' + p.port : p.ip + ':' + p.port,
      peerClient(p.peerId),
      formatSpeed(p.downloadSpeed),
      formatSpeed(p.uploadSpeed),
      bitfieldPercent(p.bitfield),
      p.seeder === 'true' ? '是' : '',
    ]), '没有连接的用户');
  }

  private updateServers(servers: Aria2Server[]): void {
    const rows: string[][] = [];
    for (const f of servers) for (const s of f.servers) rows.push([f.index, s.currentUri || s.uri, formatSpeed(s.downloadSpeed)]);
    this.fillTable(['文件', '地址', '速度'], rows, '没有连接的服务器');
  }

  private updateTrackers(s: Aria2Status): void {
    const rows: string[][] = [];
    const list = (s.bittorrent && s.bittorrent.announceList) || [];
    list.forEach((tier, i) => {
      for (const url of tier) rows.push([String(i + 1), url]);
    });
    this.fillTable(['层', '地址'], rows, '没有 Tracker（依靠 DHT 或用户交换）');
  }

  private updatePieces(s: Aria2Status): void {
    const n = Number(s.numPieces) || 0;
    if (n === 0 || !s.bitfield) {
      this.note.textContent = '暂无区块信息';
      this.canvas.style.display = 'none';
      return;
    }
    if (n > MAX_PIECES) {
      this.note.textContent = '共 ' + n + ' 个区块，数量过多，不显示区块图';
      this.canvas.style.display = 'none';
      return;
    }
    this.canvas.style.display = '';
    this.note.textContent = '共 ' + n + ' 个区块，每块 ' + formatBytes(s.pieceLength);
    const style = window.getComputedStyle(document.documentElement);
    drawPieces(this.canvas, s.bitfield, n, style.getPropertyValue('--accent').trim() || '#2d7be5', style.getPropertyValue('--track').trim() || '#ddd');
  }
}

/** The client name hidden in an Azureus-style peer id ("-qB4250-…"), else "-". */
export function peerClient(peerId: string): string {
  let id = peerId;
  try {
    id = decodeURIComponent(peerId);
  } catch (_e) {
    id = peerId;
  }
  const m = /^-([A-Za-z~]{2})(\w{4})-/.exec(id);
  return m ? m[1] + ' ' + m[2] : '-';
}

function bitfieldPercent(bitfield: string): string {
  if (!bitfield) return '-';
  let have = 0;
  for (let i = 0; i < bitfield.length; i++) {
    let v = parseInt(bitfield.charAt(i), 16);
    while (v) {
      have += v & 1;
      v >>= 1;
    }
  }
  return formatPercent(have, bitfield.length * 4);
}
