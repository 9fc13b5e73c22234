// aria2's options as the editors show them: grouped, with a short Chinese
// explanation and a check of the value before it is sent.
import { parseSize } from '../format';

export type OptionType =
  | { kind: 'bool' }
  | { kind: 'int'; min: number; max: number }
  | { kind: 'size'; min: number; max: number }
  | { kind: 'decimal'; min: number; max: number }
  | { kind: 'enum'; values: string[] }
  | { kind: 'text' };

export interface OptionSpec {
  name: string;
  group: string;
  label: string;
  type: OptionType;
}

const bool: OptionType = { kind: 'bool' };
const text: OptionType = { kind: 'text' };
const int = (min: number, max: number): OptionType => ({ kind: 'int', min, max });
const size = (min: number, max: number): OptionType => ({ kind: 'size', min, max });
const choice = (...values: string[]): OptionType => ({ kind: 'enum', values });
const decimal = (min: number, max: number): OptionType => ({ kind: 'decimal', min, max });

const G = 1024 * 1024 * 1024;
const M = 1024 * 1024;

export const GROUPS = ['基本', '速度与连接', 'HTTP/FTP', 'BitTorrent', 'RPC 与会话', '高级'];

const SPECS: Array<[string, number, string, OptionType]> = [
  ['dir', 0, '下载目录', text],
  ['max-concurrent-downloads', 0, '同时下载的任务数', int(1, 1000)],
  ['continue', 0, '断点续传未完成的文件', bool],
  ['auto-file-renaming', 0, '文件已存在时自动改名', bool],
  ['allow-overwrite', 0, '允许覆盖已存在的文件', bool],
  ['file-allocation', 0, '文件预分配方式', choice('none', 'prealloc', 'trunc', 'falloc')],
  ['check-integrity', 0, '下载前校验已有数据', bool],
  ['max-overall-download-limit', 1, '全局下载限速（0 为不限，如 1M）', size(0, 1000 * G)],
  ['max-overall-upload-limit', 1, '全局上传限速（0 为不限）', size(0, 1000 * G)],
  ['max-download-limit', 1, '单任务下载限速', size(0, 1000 * G)],
  ['max-upload-limit', 1, '单任务上传限速', size(0, 1000 * G)],
  ['max-connection-per-server', 1, '每个服务器的最大连接数', int(1, 16)],
  ['split', 1, '单文件分段数', int(1, 1000)],
  ['min-split-size', 1, '最小分段大小（1M 到 1024M）', size(M, G)],
  ['lowest-speed-limit', 1, '低于此速度时断开连接（0 为不限）', size(0, 1000 * G)],
  ['max-tries', 1, '最大重试次数（0 为不限）', int(0, 1000000)],
  ['retry-wait', 1, '重试等待秒数', int(0, 600)],
  ['timeout', 1, '超时秒数', int(1, 600)],
  ['connect-timeout', 1, '连接超时秒数', int(1, 600)],
  ['user-agent', 2, 'User-Agent 标识', text],
  ['referer', 2, '引用页（Referer）', text],
  ['all-proxy', 2, '所有协议的代理服务器', text],
  ['http-proxy', 2, 'HTTP 代理服务器', text],
  ['https-proxy', 2, 'HTTPS 代理服务器', text],
  ['no-proxy', 2, '不使用代理的主机（逗号分隔）', text],
  ['check-certificate', 2, '校验 HTTPS 证书', bool],
  ['http-accept-gzip', 2, '接受 gzip 压缩的应答', bool],
  ['remote-time', 2, '使用服务器上的文件时间', bool],
  ['conditional-get', 2, '仅当本地文件较旧时下载', bool],
  ['ftp-pasv', 2, 'FTP 被动模式', bool],
  ['enable-dht', 3, '启用 DHT 网络', bool],
  ['enable-dht6', 3, '启用 IPv6 DHT 网络', bool],
  ['bt-enable-lpd', 3, '启用本地用户发现', bool],
  ['enable-peer-exchange', 3, '启用用户交换', bool],
  ['listen-port', 3, 'BT 监听端口（如 6881-6999）', text],
  ['dht-listen-port', 3, 'DHT 监听端口', text],
  ['bt-max-peers', 3, '每个种子的最大连接用户数（0 为不限）', int(0, 1000)],
  ['seed-ratio', 3, '做种分享率（0 为一直做种）', decimal(0, 10000)],
  ['seed-time', 3, '做种时间（分钟）', decimal(0, 5256000)],
  ['bt-tracker', 3, '附加的 Tracker 地址（逗号分隔）', text],
  ['bt-exclude-tracker', 3, '排除的 Tracker 地址', text],
  ['bt-save-metadata', 3, '将磁力链接的元数据保存为种子文件', bool],
  ['bt-metadata-only', 3, '只下载元数据', bool],
  ['bt-require-crypto', 3, '要求加密连接', bool],
  ['bt-max-open-files', 3, '同时打开的最大文件数', int(1, 65535)],
  ['follow-torrent', 3, '下载种子文件后自动开始', choice('true', 'false', 'mem')],
  ['pause-metadata', 3, '元数据下载后暂停', bool],
  ['rpc-listen-port', 4, 'RPC 监听端口', int(1024, 65535)],
  ['rpc-max-request-size', 4, 'RPC 请求的最大长度', size(0, G)],
  ['save-session', 4, '会话文件', text],
  ['save-session-interval', 4, '自动保存会话的间隔秒数（0 为不自动保存）', int(0, 86400)],
  ['input-file', 4, '启动时读取的会话文件', text],
  ['max-download-result', 4, '保留的已结束任务数', int(0, 100000)],
  ['keep-unfinished-download-result', 4, '保留未完成的任务结果', bool],
  ['force-save', 4, '强制保存所有任务到会话', bool],
  ['disk-cache', 5, '磁盘缓存大小', size(0, 16 * G)],
  ['log', 5, '日志文件', text],
  ['log-level', 5, '日志级别', choice('debug', 'info', 'notice', 'warn', 'error')],
  ['console-log-level', 5, '控制台日志级别', choice('debug', 'info', 'notice', 'warn', 'error')],
  ['async-dns', 5, '异步域名解析', bool],
  ['disable-ipv6', 5, '禁用 IPv6', bool],
  ['optimize-concurrent-downloads', 5, '自动优化同时下载数', text],
  ['piece-length', 5, 'HTTP/FTP 的分片大小', size(M, G)],
  ['stream-piece-selector', 5, '分片选择方式', choice('default', 'inorder', 'random', 'geom')],
  ['server-stat-of', 5, '服务器状态文件', text],
  ['summary-interval', 5, '控制台摘要间隔秒数', int(0, 86400)],
  ['min-tls-version', 5, '最低 TLS 版本', choice('TLSv1.1', 'TLSv1.2', 'TLSv1.3')],
  ['max-file-not-found', 5, '文件不存在的最大次数（0 为不限）', int(0, 1000000)],
];

export const OPTION_SPECS: OptionSpec[] = SPECS.map((s) => ({ name: s[0], group: GROUPS[s[1]], label: s[2], type: s[3] }));

const BY_NAME = new Map<string, OptionSpec>();
for (const s of OPTION_SPECS) BY_NAME.set(s.name, s);

export function specFor(name: string): OptionSpec {
  return BY_NAME.get(name) || { name, group: '其他', label: '', type: text };
}

/** An error text in Chinese, or '' when the value may be sent. */
export function validateOption(spec: OptionSpec, value: string): string {
  const v = value.trim();
  switch (spec.type.kind) {
    case 'bool':
      return v === 'true' || v === 'false' ? '' : '应为 true 或 false';
    case 'int': {
      if (!/^\d+$/.test(v)) return '应为整数';
      const n = Number(v);
      return n >= spec.type.min && n <= spec.type.max ? '' : '应在 ' + spec.type.min + ' 到 ' + spec.type.max + ' 之间';
    }
    case 'size': {
      const n = parseSize(v);
      if (isNaN(n)) return '应为大小，如 0、500K、2M、1.5M';
      return n >= spec.type.min && n <= spec.type.max ? '' : '应在 ' + sizeText(spec.type.min) + ' 到 ' + sizeText(spec.type.max) + ' 之间';
    }
    case 'decimal': {
      if (!/^\d+(\.\d+)?$/.test(v)) return '应为数字，如 1 或 1.5';
      const n = Number(v);
      return n >= spec.type.min && n <= spec.type.max ? '' : '应在 ' + spec.type.min + ' 到 ' + spec.type.max + ' 之间';
    }
    case 'enum':
      return spec.type.values.indexOf(v) >= 0 ? '' : '应为 ' + spec.type.values.join('、') + ' 之一';
    case 'text':
      return /[\r\n]/.test(v) ? '不能包含换行' : '';
  }
}

/**
 * The value as the engine takes it: sizes go as whole bytes, since the engine
 * reads "1.5M" as an error while the page accepts it.
 */
export function engineValue(name: string, value: string): string {
  const v = value.trim();
  if (specFor(name).type.kind !== 'size') return v;
  const n = parseSize(v);
  return isNaN(n) ? v : String(n);
}

/** A size limit in the units the user types: 0, 1M, 1000G. */
function sizeText(n: number): string {
  if (n === 0) return '0';
  if (n % G === 0) return n / G + 'G';
  if (n % M === 0) return n / M + 'M';
  return n % 1024 === 0 ? n / 1024 + 'K' : String(n);
}

/** A speed limit as typed in a limit field: empty means no limit. */
export function checkLimit(text: string): string {
  return text.trim() === '' ? '' : validateOption(specFor('max-overall-download-limit'), text);
}

/** Options aria2 takes only at start-up: changeGlobalOption refuses them, so the editor shows them read-only. */
const START_ONLY = ['rpc-listen-port', 'rpc-max-request-size', 'input-file', 'enable-dht', 'enable-dht6', 'listen-port',
  'dht-listen-port', 'disable-ipv6', 'async-dns', 'disk-cache', 'console-log-level', 'summary-interval', 'min-tls-version',
  'save-session-interval', 'bt-enable-lpd'];

export function isChangeable(name: string): boolean {
  return START_ONLY.indexOf(name) < 0 && name.indexOf('rpc-') !== 0;
}
