// Chinese texts of the page, in one place.
import { RpcError } from './rpc/errors';
import { TaskStatus } from './model/types';
import { ViewName } from './model/planner';

export const VIEW_LABELS: { [view in ViewName]: string } = {
  all: '全部任务',
  active: '正在下载',
  waiting: '正在等待',
  complete: '已完成',
  error: '已停止/出错',
};

export const STATUS_LABELS: { [status in TaskStatus]: string } = {
  active: '下载中',
  waiting: '等待中',
  paused: '已暂停',
  error: '出错',
  complete: '已完成',
  removed: '已删除',
};

/** What a failed connection means and what to do, in plain words. */
export function describeConnectionError(e: RpcError, url: string): { title: string; advice: string } {
  switch (e.kind) {
    case 'unauthorized':
      return { title: '密钥错误或缺少密钥（Unauthorized）', advice: '下载引擎拒绝了请求。请在"连接设置"中填写与 aria2 的 rpc-secret 相同的密钥。' };
    case 'too-large':
      return { title: '请求过大', advice: '下载引擎拒绝了过大的请求。请减少一次提交的种子文件，或调大 aria2 的 rpc-max-request-size。' };
    case 'timeout':
      return { title: '下载引擎没有响应', advice: '请求超时。下载引擎可能正忙或已卡住，稍后会自动重试。' };
    case 'bad-response':
      return { title: '无法识别的应答', advice: url + ' 不像是 aria2 的 JSON-RPC 接口，请检查连接设置中的地址。' };
    case 'engine':
      return { title: '下载引擎返回错误', advice: e.message };
    case 'unreachable':
    default:
      return {
        title: '无法连接到下载引擎',
        advice: '无法连接 ' + url + '。请确认 aria2c 正在运行并启用了 RPC（enable-rpc、rpc-allow-origin-all），地址和端口正确；页面会自动重试。',
      };
  }
}

export const UNSECURED_WARNING = '下载引擎未设置密钥：本机上任何网页都能控制它。建议在 aria2 中设置 rpc-secret，并在"连接设置"中填写。';

/** aria2's exit status codes (see the manual's EXIT STATUS), as short Chinese reasons. */
export const ERROR_CODES: { [code: string]: string } = {
  '1': '未知错误',
  '2': '超时',
  '3': '资源不存在',
  '4': '资源不存在的次数过多',
  '5': '速度过低被中止',
  '6': '网络错误',
  '7': '有未完成的下载被中止',
  '8': '服务器不支持断点续传',
  '9': '磁盘空间不足',
  '10': '分片大小与控制文件不符',
  '11': '同一文件正在下载',
  '12': '同一种子正在下载',
  '13': '文件已存在',
  '14': '重命名文件失败',
  '15': '无法打开已有文件',
  '16': '无法创建或截断文件',
  '17': '文件读写错误',
  '18': '无法创建目录',
  '19': '域名解析失败',
  '20': '无法解析 Metalink 文档',
  '21': 'FTP 命令失败',
  '22': 'HTTP 响应头错误',
  '23': '重定向次数过多',
  '24': 'HTTP 认证失败',
  '25': '无法解析种子文件',
  '26': '种子文件损坏或缺少信息',
  '27': '磁力链接错误',
  '28': '选项错误或无法识别',
  '29': '服务器过载或维护中',
  '30': '无法解析 JSON-RPC 请求',
  '31': '保留',
  '32': '校验和验证失败',
};
