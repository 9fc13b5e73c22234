// Starts a real aria2c on a free loopback port with a secret, in a temporary
// folder, and talks to it over JSON-RPC for the tests' own checks.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export function freePort() {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export class Aria2 {
  constructor({ secret = 'test-secret-1', port = 0, dir = null, extra = [] } = {}) {
    this.secret = secret;
    this.port = port;
    this.ownDir = !dir;
    this.dir = dir || mkdtempSync(join(tmpdir(), 'larkspan-aria2-'));
    this.extra = extra;
    this.proc = null;
  }

  get url() {
    return 'http://127.0.0.1:' + this.port + '/jsonrpc';
  }

  async start() {
    if (!this.port) this.port = await freePort();
    const args = [
      '--enable-rpc=true', '--rpc-listen-all=false', '--rpc-listen-port=' + this.port, '--rpc-allow-origin-all=true',
      '--dir=' + this.dir, '--no-conf=true', '--quiet=true', '--daemon=false', '--enable-dht=false', '--enable-dht6=false',
      '--bt-enable-lpd=false', '--enable-peer-exchange=false', '--seed-time=0', '--check-certificate=false',
      '--auto-save-interval=0', '--max-download-result=5000', '--file-allocation=none', '--max-concurrent-downloads=3',
      ...this.extra,
    ];
    if (this.secret) args.push('--rpc-secret=' + this.secret);
    this.proc = spawn('aria2c', args, { stdio: 'ignore' });
    this.exited = new Promise((r) => this.proc.once('exit', r));
    for (let i = 0; i < 100; i++) {
      try {
        await this.call('aria2.getVersion');
        return this;
      } catch {
        await sleep(100);
      }
    }
    throw new Error('aria2c did not start');
  }

  async stop() {
    if (this.proc && this.proc.exitCode === null) {
      this.proc.kill('SIGTERM');
      const timer = setTimeout(() => this.proc.kill('SIGKILL'), 3000);
      await this.exited;
      clearTimeout(timer);
    }
    this.proc = null;
  }

  async cleanup() {
    await this.stop();
    if (this.ownDir) rmSync(this.dir, { recursive: true, force: true });
  }

  async call(method, ...params) {
    const body = JSON.stringify({ jsonrpc: '2.0', id: 't', method, params: this.secret ? ['token:' + this.secret, ...params] : params });
    const r = await fetch(this.url, { method: 'POST', headers: { 'Content-Type': 'text/plain' }, body });
    const j = await r.json();
    if (j.error) throw new Error(method + ': ' + j.error.message);
    return j.result;
  }

  /** Polls until fn returns a truthy value; fails after timeout. */
  async until(fn, what, timeoutMs = 20000) {
    const end = Date.now() + timeoutMs;
    let last;
    while (Date.now() < end) {
      try {
        last = await fn();
        if (last) return last;
      } catch (e) {
        last = e;
      }
      await sleep(150);
    }
    throw new Error('timed out waiting for ' + what + ' (last: ' + JSON.stringify(last && last.message ? last.message : last) + ')');
  }

  async allTasks(keys = ['gid', 'status', 'files', 'totalLength', 'completedLength']) {
    const [a, w, s] = await Promise.all([this.call('aria2.tellActive', keys), this.call('aria2.tellWaiting', 0, 10000, keys), this.call('aria2.tellStopped', 0, 10000, keys)]);
    return [...a, ...w, ...s];
  }
}
