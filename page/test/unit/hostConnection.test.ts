import { test } from 'node:test';
import assert from 'node:assert/strict';
import { connectionFor, hostSecretApplies } from '../../src/engine/hostConnection';
import { keepsStoppingText } from '../../src/engine/engineGuard';
import { loadSettings, saveSettings, defaultProfile } from '../../src/model/settings';

const inProgram = { available: true, key: 'k', secret: 'S3cret', rpc: 'http://127.0.0.1:16800/jsonrpc' };
const noSecret = { available: true, key: 'k', secret: '', rpc: 'http://127.0.0.1:6800/jsonrpc' };
const browser = { available: false, key: '', secret: '', rpc: '' };

test('connectionFor: the program\'s own engine takes the host address and secret; any other keeps its own', () => {
  const cases: Array<[string, { url: string; secret: string }, typeof inProgram, { url: string; secret: string }]> = [
    ['default profile in the program', { url: 'http://127.0.0.1:6800/jsonrpc', secret: '' }, inProgram, { url: 'http://127.0.0.1:16800/jsonrpc', secret: 'S3cret' }],
    ['localhost spelling', { url: 'http://localhost:6800/jsonrpc', secret: '' }, inProgram, { url: 'http://127.0.0.1:16800/jsonrpc', secret: 'S3cret' }],
    ['the host address itself', { url: 'http://127.0.0.1:16800/jsonrpc', secret: 'typed' }, inProgram, { url: 'http://127.0.0.1:16800/jsonrpc', secret: 'S3cret' }],
    ['another engine the user chose', { url: 'http://192.168.1.5:6800/jsonrpc', secret: 'theirs' }, inProgram, { url: 'http://192.168.1.5:6800/jsonrpc', secret: 'theirs' }],
    ['program without a secret keeps a typed one', { url: 'http://127.0.0.1:6800/jsonrpc', secret: 'typed' }, noSecret, { url: 'http://127.0.0.1:6800/jsonrpc', secret: 'typed' }],
    ['plain browser: as before', { url: 'http://127.0.0.1:6800/jsonrpc', secret: 'typed' }, browser, { url: 'http://127.0.0.1:6800/jsonrpc', secret: 'typed' }],
  ];
  for (const [what, profile, host, expected] of cases) {
    const p = Object.assign({ transport: 'websocket' as const }, profile);
    const before = JSON.stringify(p);
    assert.deepEqual(connectionFor(p, host), Object.assign({ transport: 'websocket' }, expected), what);
    assert.equal(JSON.stringify(p), before, what + ': the profile was changed');
  }
  assert.equal(hostSecretApplies('http://127.0.0.1:6800/jsonrpc', inProgram), true);
  assert.equal(hostSecretApplies('http://10.0.0.1:6800/jsonrpc', inProgram), false);
  assert.equal(hostSecretApplies('http://127.0.0.1:6800/jsonrpc', noSecret), false);
  assert.equal(hostSecretApplies('http://127.0.0.1:6800/jsonrpc', browser), false);
});

test('the host secret never reaches localStorage, even with "remember the secret" on', () => {
  const store: { [k: string]: string } = {};
  const local = { getItem: (k: string) => store[k] || null, setItem: (k: string, v: string) => { store[k] = v; } } as unknown as Storage;
  const settings = loadSettings({ local, session: null });
  settings.profiles[0] = Object.assign(defaultProfile(), { rememberSecret: true });
  const client = connectionFor(settings.profiles[0], inProgram);
  assert.equal(client.secret, 'S3cret');
  saveSettings({ local, session: null }, settings);
  assert.equal(JSON.stringify(store).indexOf('S3cret'), -1);
});

test('keepsStoppingText names the log when there is one', () => {
  assert.match(keepsStoppingText('C:\\Larkspan\\aria2c.log'), /反复停止.*C:\\Larkspan\\aria2c\.log/);
  assert.equal(keepsStoppingText('').indexOf('日志'), -1);
});
