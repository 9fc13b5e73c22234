// The connection to the engine: the RPC client of the chosen profile, what the
// status bar and the problem banner say about it, and what is read once per connection.
import { RpcClient } from '../rpc/client';
import { RpcError } from '../rpc/errors';
import { Profile } from '../model/settings';
import { Shell } from '../views/shell';
import { Notices } from '../views/notices';
import { setText } from '../views/dom';
import { describeConnectionError } from '../strings';
import { hostInfo } from '../host';
import { connectionFor } from '../engine/hostConnection';
import { EngineGuard } from '../engine/engineGuard';

export interface ConnectionEvents {
  /** A WebSocket (re)opened: refresh at once. */
  opened(): void;
  notification(method: string, gid: string): void;
  /** The engine's global options, read once after connecting. */
  globalOptions(options: { [name: string]: string }): void;
}

export class Connection {
  client: RpcClient;
  connected = false;
  version = '';
  features: string[] = [];
  private generation = 0;
  private shell: Shell;
  private notices: Notices;
  private profile: () => Profile;
  private events: ConnectionEvents;
  private guard: EngineGuard;

  constructor(shell: Shell, notices: Notices, profile: () => Profile, events: ConnectionEvents) {
    this.shell = shell;
    this.notices = notices;
    this.profile = profile;
    this.events = events;
    this.guard = new EngineGuard(shell, notices, hostInfo(), () => this.client, () => this.profile().url);
    this.client = this.makeClient();
  }

  /** Drops the present client and starts one for the profile chosen now. */
  restart(): void {
    this.client.close();
    this.generation++;
    this.connected = false;
    this.shell.warning.style.display = 'none';
    this.guard.reset();
    this.client = this.makeClient();
    setText(this.shell.connState, '正在连接…');
  }

  private makeClient(): RpcClient {
    const p = this.profile();
    // Inside the program the default connection takes the engine's address
    // and secret from the program; the profile itself never holds them.
    const client = new RpcClient(connectionFor(p, hostInfo()));
    client.onSocketState = (open) => {
      if (open) this.events.opened();
      else this.failed(new RpcError('unreachable', 'WebSocket closed'));
    };
    client.onNotification = (n) => this.events.notification(n.method, n.gid);
    return client;
  }

  /** An answer arrived. */
  reached(): void {
    if (this.connected) return;
    this.shell.problem.style.display = 'none';
    setText(this.shell.connState, '已连接 · ' + (this.client.transport === 'websocket' ? 'WebSocket' : 'HTTP'));
    this.shell.connState.className = 'conn-state ok';
    this.connected = true;
    this.guard.reached();
    this.afterConnect();
  }

  failed(e: RpcError): void {
    const wasConnected = this.connected;
    this.connected = false;
    const text = describeConnectionError(e, this.profile().url);
    this.shell.problem.style.display = '';
    this.shell.problem.setAttribute('data-kind', e.kind);
    setText(this.shell.problemTitle, text.title);
    setText(this.shell.problemAdvice, text.advice);
    this.shell.problem.title = text.title + '：' + text.advice;
    setText(this.shell.connState, '未连接');
    this.shell.connState.className = 'conn-state bad';
    if (wasConnected && e.kind === 'unreachable') this.notices.show('与下载引擎的连接已断开，正在重试…', 'error');
  }

  /** A failure of a call, in words for a notice or a form. */
  describe(e: unknown): string {
    const error = e instanceof RpcError ? e : new RpcError('bad-response', String(e));
    const text = describeConnectionError(error, this.profile().url);
    return text.title + '：' + (error.kind === 'engine' ? error.message : text.advice);
  }

  /** Once per connection: the engine's version, defaults and whether it is protected by a secret. */
  private async afterConnect(): Promise<void> {
    const generation = this.generation;
    try {
      const out = await this.client.multicall([
        { methodName: 'aria2.getVersion', params: [] },
        { methodName: 'aria2.getGlobalOption', params: [] },
      ]);
      if (generation !== this.generation) return;
      if (out[0].ok) {
        const v = out[0].value as { version: string; enabledFeatures: string[] };
        this.version = v.version;
        this.features = v.enabledFeatures || [];
        setText(this.shell.version, 'aria2 ' + v.version);
      }
      if (out[1].ok) this.events.globalOptions(out[1].value as { [name: string]: string });
    } catch (_e) {
      return;
    }
    try {
      await this.client.callWithoutSecret('aria2.getVersion');
      if (generation === this.generation) this.guard.unprotected();
    } catch (_e) {
      // Refused without the secret: the engine is protected.
    }
  }
}
