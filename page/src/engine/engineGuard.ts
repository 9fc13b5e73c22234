// What the page says and does about the program's download engine:
// - an engine that runs without a secret although the program has one for it
//   (started before the program wrote the secret): offer to restart it, so it
//   reads the secret; the session is saved first and the downloads go on;
// - the program started a stopped engine again, or gave up after it kept
//   stopping: say so.
import { RpcClient } from '../rpc/client';
import { HostInfo, hostCall, onHostEvent } from '../host';
import { Shell } from '../views/shell';
import { Notices } from '../views/notices';
import { el, button, clear } from '../views/dom';
import { UNSECURED_WARNING } from '../strings';
import { hostSecretApplies } from './hostConnection';

export const RESTART_OFFER =
  '下载引擎未使用密钥：本机上任何网页都能控制它。Larkspan 已在 aria2.conf 中写好密钥，重启下载引擎后即可生效，正在进行的下载会接着进行。';
export const RESTARTING = '正在重启下载引擎…';
export const RESTARTED = '下载引擎意外停止，Larkspan 已重新启动它。';
export const RESTARTED_ASKED = '下载引擎已重新启动，现在受密钥保护。';
export const KEEPS_STOPPING = '下载引擎反复停止，Larkspan 暂不再自动启动它。';

export interface EngineState {
  state: string;
  log: string;
}

/** The Chinese text for an engine that keeps stopping, naming its log when there is one. */
export function keepsStoppingText(log: string): string {
  return KEEPS_STOPPING + (log ? '请查看日志文件 ' + log + ' 了解原因。' : '请检查 aria2.conf 中的设置是否正确。');
}

export class EngineGuard {
  /** A line above the task list; shows the offer or the stopped message. */
  readonly banner: HTMLElement;
  private shell: Shell;
  private notices: Notices;
  private host: HostInfo;
  private client: () => RpcClient;
  private url: () => string;
  private showing: '' | 'offer' | 'stopped' = '';
  /** Set while a restart the page asked for is under way. */
  private asked = false;

  constructor(shell: Shell, notices: Notices, host: HostInfo, client: () => RpcClient, url: () => string) {
    this.shell = shell;
    this.notices = notices;
    this.host = host;
    this.client = client;
    this.url = url;
    this.banner = el('div', 'engine-banner');
    this.banner.style.display = 'none';
    if (shell.main.parentNode) shell.main.parentNode.insertBefore(this.banner, shell.main);
    if (host.available) onHostEvent('engineState', (data) => this.engineState(data as EngineState));
  }

  /** The engine answered calls without a secret. */
  unprotected(): void {
    if (!hostSecretApplies(this.url(), this.host)) {
      // Outside the program, or no secret could be written: the user decides.
      this.shell.warning.textContent = '⚠ ' + UNSECURED_WARNING;
      this.shell.warning.title = UNSECURED_WARNING;
      this.shell.warning.style.display = '';
      return;
    }
    const b = button('重启下载引擎', () => this.restart(b), 'btn btn-primary');
    b.setAttribute('data-action', 'engine-restart');
    this.show('offer', RESTART_OFFER, b);
  }

  /** A connection answered: an engine that kept stopping runs again. */
  reached(): void {
    if (this.showing === 'stopped') this.hide();
  }

  /** The connection was dropped for another one: what was said is void. */
  reset(): void {
    this.hide();
  }

  private show(kind: 'offer' | 'stopped', text: string, action?: HTMLElement): void {
    clear(this.banner);
    this.banner.setAttribute('data-kind', kind);
    this.banner.appendChild(el('span', 'engine-banner-text', '⚠ ' + text));
    if (action) this.banner.appendChild(action);
    this.banner.style.display = '';
    this.showing = kind;
  }

  private hide(): void {
    this.banner.style.display = 'none';
    clear(this.banner);
    this.showing = '';
  }

  /** Saves the session, tells the program to expect the engine to stop, and stops it. */
  private async restart(b: HTMLButtonElement): Promise<void> {
    b.disabled = true;
    const client = this.client();
    try {
      await client.call('aria2.saveSession');
      await hostCall('engineRestart', {});
      this.asked = true;
      await client.call('aria2.shutdown');
    } catch (e) {
      b.disabled = false;
      this.notices.show('无法重启下载引擎：' + (e as Error).message, 'error');
      return;
    }
    this.hide();
    this.notices.show(RESTARTING, 'info');
  }

  private engineState(data: EngineState): void {
    if (!data || typeof data.state !== 'string') return;
    if (data.state === 'restarting') {
      this.notices.show(this.asked ? RESTARTED_ASKED : RESTARTED, 'info', 8);
      this.asked = false;
    } else if (data.state === 'stopped-repeatedly') {
      this.show('stopped', keepsStoppingText(typeof data.log === 'string' ? data.log : ''));
    }
  }
}
