// Why a task failed, in plain Chinese: the engine's message is matched first
// (aria2 often reports a refused connection or a 404 under the catch-all code 1),
// then its exit code. The original text stays available beside it.

export interface Explanation {
  /** A few words for the list's status column. */
  short: string;
  /** What it means and what to do. */
  advice: string;
}

/** aria2's exit codes (its manual's EXIT STATUS list). */
const CODES: { [code: string]: [string, string] } = {
  '1': ['未知错误', '下载引擎没有说明原因，请查看详情中的原始信息。'],
  '2': ['连接超时', '服务器长时间没有响应。请检查网络，稍后重试。'],
  '3': ['文件不存在', '服务器上找不到这个文件（如 HTTP 404）。请检查链接是否正确或已失效。'],
  '4': ['多次找不到文件', '多次请求都找不到文件，已放弃。请检查链接是否正确或已失效。'],
  '5': ['速度过低已中止', '下载速度长时间低于设定的最低速度，已中止。可稍后重试或调低"低于此速度时断开连接"。'],
  '6': ['网络错误', '网络连接出现问题。请检查网络后重试。'],
  '7': ['下载被中断', '下载引擎退出时这个任务尚未完成。重新开始即可继续。'],
  '8': ['服务器不支持续传', '服务器不支持断点续传，无法接着已下载的部分继续。请删除已下载的文件后重试。'],
  '9': ['磁盘空间不足', '保存位置所在的磁盘已满。请清理磁盘或换一个下载目录。'],
  '10': ['分片大小不一致', '已下载部分的控制文件（.aria2）与当前设置的分片大小不同。请删除控制文件和已下载的文件后重试。'],
  '11': ['同一文件正在下载', '另一个任务正在下载同一个文件。'],
  '12': ['同一种子正在下载', '另一个任务正在下载同一个种子（相同的 Info Hash）。'],
  '13': ['文件已存在', '保存位置已有同名文件，为避免覆盖已停止。可删除或改名该文件，或在设置中允许覆盖、自动改名。'],
  '14': ['重命名文件失败', '无法重命名文件。请检查文件是否被其他程序占用。'],
  '15': ['无法打开已有文件', '无法打开已存在的文件。请检查文件是否被其他程序占用或没有权限。'],
  '16': ['无法创建文件', '无法创建或清空文件。请检查下载目录是否存在、是否有写入权限。'],
  '17': ['文件读写错误', '读写文件时出错。请检查磁盘和下载目录。'],
  '18': ['无法创建目录', '无法创建下载目录。请检查路径和权限。'],
  '19': ['域名解析失败', '无法解析服务器的域名。请检查链接中的地址和网络（DNS）设置。'],
  '20': ['Metalink 无法解析', 'Metalink 文件格式不正确，无法解析。'],
  '21': ['FTP 命令失败', 'FTP 服务器拒绝了命令。请检查链接、用户名和密码。'],
  '22': ['服务器应答有误', '服务器返回的 HTTP 应答头不正确或不符合预期。'],
  '23': ['重定向过多', '服务器重定向次数过多，可能是链接有误。'],
  '24': ['认证失败', '服务器要求登录，用户名或密码不正确（HTTP 401）。'],
  '25': ['种子文件无法解析', '种子文件格式不正确（bencode 解码失败），无法读取。'],
  '26': ['种子文件损坏', '种子文件已损坏或缺少必要的信息。'],
  '27': ['磁力链接有误', '磁力链接格式不正确。'],
  '28': ['选项有误', '某个选项的值无效或无法识别。请检查任务设置。'],
  '29': ['服务器繁忙', '服务器暂时过载或正在维护。请稍后重试。'],
  '30': ['请求无法解析', '下载引擎无法解析收到的 JSON-RPC 请求。'],
  '31': ['保留的错误码', '下载引擎报告了一个保留的错误码。'],
  '32': ['校验和不一致', '下载完成的文件与给出的校验和不一致，文件可能已损坏。请重新下载。'],
};

/** Engine messages users meet most, matched before the code. */
const MESSAGES: Array<[RegExp, string, string]> = [
  // First: an option's message names the option, which may look like another cause ("--timeout").
  [/option.*(invalid|problem|not allowed)|(invalid|bad).*option|processing the option/i, '选项值无效', '某个选项的值无效。请检查任务设置中的数值和格式。'],
  [/connection refused/i, '连接被拒绝', '服务器拒绝了连接：地址或端口不对，或服务器没有运行。请检查链接。'],
  [/timed? ?out/i, '连接超时', '服务器长时间没有响应。请检查网络，稍后重试。'],
  [/status=404|\b404\b.*not found|resource not found/i, '文件不存在', '服务器上找不到这个文件（HTTP 404）。请检查链接是否正确或已失效。'],
  [/status=403|\b403\b.*forbidden/i, '服务器拒绝访问', '服务器拒绝访问这个文件（HTTP 403）。可能需要登录、引用页（Referer）或 Cookie。'],
  [/status=401|authoriz(ation|e) failed/i, '认证失败', '服务器要求登录，用户名或密码不正确（HTTP 401）。'],
  [/status=5\d\d/i, '服务器出错', '服务器内部出错（HTTP 5xx）。请稍后重试。'],
  [/no space left|not enough (disk )?space|disk.*full/i, '磁盘空间不足', '保存位置所在的磁盘已满。请清理磁盘或换一个下载目录。'],
  [/already exists?|file .* exists/i, '文件已存在', '保存位置已有同名文件，为避免覆盖已停止。可删除或改名该文件，或在设置中允许覆盖、自动改名。'],
  [/checksum/i, '校验和不一致', '下载完成的文件与给出的校验和不一致，文件可能已损坏。请重新下载。'],
  [/bencode|torrent.*(parse|pars|decod|corrupt|invalid)|(parse|pars).*torrent/i, '种子文件无法解析', '种子文件格式不正确或已损坏，无法读取。'],
  [/resolve|name resolution|getaddrinfo/i, '域名解析失败', '无法解析服务器的域名。请检查链接中的地址和网络（DNS）设置。'],
  [/too many redirect/i, '重定向过多', '服务器重定向次数过多，可能是链接有误。'],
  [/permission denied|access is denied/i, '没有权限', '没有写入下载目录或文件的权限。请换一个下载目录。'],
];

/** The explanation of a failure; code '' or '0' with no message gives an empty short text. */
export function explainError(code: string, message: string): Explanation {
  const text = message || '';
  for (const [pattern, short, advice] of MESSAGES) if (pattern.test(text)) return { short, advice };
  const known = CODES[code];
  if (known) return { short: known[0], advice: known[1] };
  if (!code || code === '0') return { short: '', advice: '' };
  return { short: '错误 ' + code, advice: '下载引擎报告了错误码 ' + code + '，请查看详情中的原始信息。' };
}

/** One line for a tooltip or the details: the explanation, the code and the engine's own words. */
export function describeError(code: string, message: string): string {
  const e = explainError(code, message);
  if (!e.short) return '';
  let line = e.short + '：' + e.advice;
  if (code && code !== '0') line += '（错误码 ' + code + '）';
  if (message) line += '\n原始信息：' + message;
  return line;
}
