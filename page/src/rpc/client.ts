// The only path to the engine: call(method, params) adds the secret, picks the
// transport and reports every failure as an RpcError.
import { RpcError, fromJsonRpcError } from './errors';

export type TransportKind = 'http' | 'websocket';

export interface ConnectionSettings {
  url: string; // http(s)://host:port/jsonrpc; the WebSocket address is derived from it
  secret: string;
  transport: TransportKind;
}

export interface Notification {
  method: string;
  gid: string;
}

export interface MulticallEntry {
  methodName: string;
  params: unknown[];
}

/** Either a result or an error for one inner call of system.multicall. */
export type MulticallOutcome = { ok: true; value: unknown } | { ok: false; error: RpcError };

interface JsonRpcReply {
  id?: string | number;
  result?: unknown;
  error?: { code?: number; message?: string };
  method?: string;
  params?: Array<{ gid?: string }>;
}

const REQUEST_TIMEOUT_MS = 20000;
const CONNECT_WAIT_MS = 5000;
// Bodies at least this long may hit the engine's request size limit; a failure
// then is checked with a small probe to tell "too large" from "not running".
const LARGE_BODY = 4 * 1024;
// Methods the engine answers without a secret.
const UNSECURED_METHODS: { [name: string]: boolean } = { 'system.listMethods': true, 'system.listNotifications': true };

export function webSocketUrl(httpUrl: string): string {
  return httpUrl.replace(/^http(s?):/i, 'ws$1:');
}

function withTimeout<T>(promise: Promise<T>, ms: number): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(new RpcError('timeout', 'no answer within ' + ms / 1000 + ' s')), ms);
    promise.then(
      (v) => { clearTimeout(timer); resolve(v); },
      (e) => { clearTimeout(timer); reject(e); }
    );
  });
}

export class RpcClient {
  private settings: ConnectionSettings;
  private nextId = 1;
  private socket: WebSocket | null = null;
  private socketOpen = false;
  private pending: { [id: string]: { resolve: (r: JsonRpcReply) => void; reject: (e: RpcError) => void } } = {};
  private reconnectTimer = 0;
  private reconnectDelay = 1000;
  private closed = false;
  /** Bytes of the last answer, for the benchmark and the status bar. */
  lastReplyBytes = 0;
  totalReplyBytes = 0;
  onNotification: (n: Notification) => void = () => undefined;
  onSocketState: (open: boolean) => void = () => undefined;

  constructor(settings: ConnectionSettings) {
    this.settings = settings;
    if (settings.transport === 'websocket') this.openSocket();
  }

  get transport(): TransportKind {
    return this.settings.transport;
  }

  close(): void {
    this.closed = true;
    clearTimeout(this.reconnectTimer);
    if (this.socket) this.socket.close();
    this.failPending(new RpcError('unreachable', 'connection closed'));
  }

  private withSecret(method: string, params: unknown[]): unknown[] {
    if (UNSECURED_METHODS[method] || this.settings.secret === '') return params;
    return (['token:' + this.settings.secret] as unknown[]).concat(params);
  }

  /** One call; resolves with its result or rejects with an RpcError. */
  async call(method: string, params: unknown[] = []): Promise<unknown> {
    const reply = await this.send(method, this.withSecret(method, params));
    if (reply.error) throw fromJsonRpcError(reply.error);
    return reply.result;
  }

  /** One call without the secret, to learn whether the engine demands one. */
  async callWithoutSecret(method: string): Promise<unknown> {
    const reply = await this.send(method, []);
    if (reply.error) throw fromJsonRpcError(reply.error);
    return reply.result;
  }

  /** system.multicall; every inner call carries its own secret (an outer one is an error). */
  async multicall(calls: MulticallEntry[]): Promise<MulticallOutcome[]> {
    if (calls.length === 0) return [];
    const inner = calls.map((c) => ({ methodName: c.methodName, params: this.withSecret(c.methodName, c.params) }));
    const reply = await this.send('system.multicall', [inner]);
    if (reply.error) throw fromJsonRpcError(reply.error);
    if (!Array.isArray(reply.result) || reply.result.length !== calls.length) {
      throw new RpcError('bad-response', 'multicall answer does not match the request');
    }
    const outcomes: MulticallOutcome[] = [];
    for (const item of reply.result as unknown[]) {
      if (Array.isArray(item)) outcomes.push({ ok: true, value: item[0] });
      else outcomes.push({ ok: false, error: fromJsonRpcError(item as { code?: number; message?: string }) });
    }
    // One wrong secret fails every inner call alike: report it once, as a whole.
    if (outcomes.length > 0 && outcomes.every((o) => !o.ok && o.error.kind === 'unauthorized')) {
      throw new RpcError('unauthorized', 'Unauthorized', 1);
    }
    return outcomes;
  }

  private send(method: string, params: unknown[]): Promise<JsonRpcReply> {
    const id = 'lk' + this.nextId++;
    const body = JSON.stringify({ jsonrpc: '2.0', id, method, params });
    return this.settings.transport === 'websocket' ? this.sendSocket(id, body) : this.sendHttp(body);
  }

  private async sendHttp(body: string): Promise<JsonRpcReply> {
    let response: Response;
    try {
      // text/plain keeps this a simple request: a JSON type would cost a CORS
      // preflight on every call from the page's null origin.
      response = await withTimeout(
        fetch(this.settings.url, { method: 'POST', headers: { 'Content-Type': 'text/plain' }, body, credentials: 'omit' }),
        REQUEST_TIMEOUT_MS
      );
    } catch (e) {
      if (e instanceof RpcError) throw e;
      if (body.length >= LARGE_BODY && (await this.engineAnswers())) {
        throw new RpcError('too-large', 'request of ' + body.length + ' bytes refused');
      }
      throw new RpcError('unreachable', String((e as Error).message || e));
    }
    const text = await response.text();
    this.lastReplyBytes = text.length;
    this.totalReplyBytes += text.length;
    let reply: JsonRpcReply;
    try {
      reply = JSON.parse(text) as JsonRpcReply;
    } catch (_e) {
      if (response.status === 413) throw new RpcError('too-large', 'HTTP 413');
      throw new RpcError('bad-response', 'HTTP ' + response.status + ': not a JSON-RPC answer');
    }
    if (typeof reply !== 'object' || reply === null) throw new RpcError('bad-response', 'not a JSON-RPC answer');
    return reply;
  }

  private async engineAnswers(): Promise<boolean> {
    try {
      const probe = JSON.stringify({ jsonrpc: '2.0', id: 'probe', method: 'system.listMethods', params: [] });
      const r = await withTimeout(fetch(this.settings.url, { method: 'POST', headers: { 'Content-Type': 'text/plain' }, body: probe }), 5000);
      return r.status === 200;
    } catch (_e) {
      return false;
    }
  }

  // --- WebSocket transport -------------------------------------------------

  private openSocket(): void {
    if (this.closed) return;
    let socket: WebSocket;
    try {
      socket = new WebSocket(webSocketUrl(this.settings.url));
    } catch (_e) {
      this.scheduleReconnect();
      return;
    }
    this.socket = socket;
    socket.onopen = () => {
      if (this.socket !== socket) return;
      this.socketOpen = true;
      this.reconnectDelay = 1000;
      this.onSocketState(true);
    };
    socket.onmessage = (event: MessageEvent) => {
      if (this.socket !== socket) return;
      const text = String(event.data);
      let reply: JsonRpcReply;
      try {
        reply = JSON.parse(text) as JsonRpcReply;
      } catch (_e) {
        return;
      }
      if (reply.method && !reply.id) {
        const gid = reply.params && reply.params[0] && reply.params[0].gid;
        if (typeof gid === 'string') this.onNotification({ method: reply.method, gid });
        return;
      }
      const key = String(reply.id);
      const waiter = this.pending[key];
      if (waiter) {
        delete this.pending[key];
        this.lastReplyBytes = text.length;
        this.totalReplyBytes += text.length;
        waiter.resolve(reply);
      }
    };
    socket.onclose = () => {
      if (this.socket !== socket) return;
      const wasOpen = this.socketOpen;
      this.socket = null;
      this.socketOpen = false;
      this.failPending(new RpcError('unreachable', 'WebSocket closed'));
      if (wasOpen) this.onSocketState(false);
      this.scheduleReconnect();
    };
  }

  private scheduleReconnect(): void {
    if (this.closed) return;
    clearTimeout(this.reconnectTimer);
    this.reconnectTimer = window.setTimeout(() => this.openSocket(), this.reconnectDelay);
    this.reconnectDelay = Math.min(this.reconnectDelay * 2, 8000);
  }

  /** Makes the next reconnect attempt happen now (used when the user asks for a refresh). */
  reconnectNow(): void {
    if (this.settings.transport !== 'websocket' || this.socket || this.closed) return;
    clearTimeout(this.reconnectTimer);
    this.reconnectDelay = 1000;
    this.openSocket();
  }

  private failPending(error: RpcError): void {
    const waiting = this.pending;
    this.pending = {};
    for (const key of Object.keys(waiting)) waiting[key].reject(error);
  }

  /** Resolves when the socket is open; a socket still connecting gets a few seconds. */
  private socketReady(): Promise<WebSocket> {
    const socket = this.socket;
    if (socket && this.socketOpen) return Promise.resolve(socket);
    if (!socket) {
      this.reconnectNow();
      return Promise.reject(new RpcError('unreachable', 'WebSocket not connected'));
    }
    return new Promise<WebSocket>((resolve, reject) => {
      const started = Date.now();
      const poll = () => {
        if (this.socket === socket && this.socketOpen) resolve(socket);
        else if (this.socket !== socket || Date.now() - started > CONNECT_WAIT_MS) reject(new RpcError('unreachable', 'WebSocket not connected'));
        else window.setTimeout(poll, 20);
      };
      poll();
    });
  }

  private async sendSocket(id: string, body: string): Promise<JsonRpcReply> {
    const socket = await this.socketReady();
    const answer = new Promise<JsonRpcReply>((resolve, reject) => {
      this.pending[id] = { resolve, reject };
    });
    socket.send(body);
    return withTimeout(answer, REQUEST_TIMEOUT_MS).then(
      (r) => r,
      (e: RpcError) => {
        delete this.pending[id];
        throw e;
      }
    );
  }
}
