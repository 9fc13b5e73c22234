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
        advice: '无法连接 ' + url + '。请确认 aria2c.exe 与 Larkspan.exe 在同一个文件夹中（程序会自动启动它），' +
          '或在"连接设置"中检查地址和端口；页面会自动重试。列表显示的是断开前的最后状态。',
      };
  }
}

/** What the status column says, beyond the engine's own status names. */
export const SEEDING_LABEL = '做种中';
export const METADATA_LABEL = '获取元数据';
export const METADATA_NAME = '正在获取元数据';

export const UNSECURED_WARNING = '下载引擎未设置密钥：本机上任何网页都能控制它。建议在 aria2 中设置 rpc-secret，并在"连接设置"中填写。';
