// Connection settings: profiles with address, secret, transport and refresh interval.
//
//  ┌ 连接设置 ─────────────────────────┐
//  │ 配置  [本机 ▾] [新建] [删除]        │
//  │ 名称  [....]                        │
//  │ 地址  [http://127.0.0.1:6800/jsonrpc]│
//  │ 密钥  [******]                      │
//  │ 方式  (•) HTTP  ( ) WebSocket       │
//  │ 刷新间隔 [1] 秒                     │
//  │                  [取消] [保存并连接] │
//  └─────────────────────────────────────┘
import { Dialog } from './dialog';
import { el, input, labeled, clear, button } from '../views/dom';
import { PageSettings, Profile, defaultProfile, isRpcUrl } from '../model/settings';

export function openConnectionDialog(settings: PageSettings, onSave: (s: PageSettings) => void): void {
  const profiles: Profile[] = settings.profiles.map((p) => Object.assign({}, p));
  let current = settings.current;
  const d = new Dialog('连接设置', 'dialog-connection');

  const picker = el('select', 'profile-picker');
  const name = input('text');
  const url = input('text', '', 'http://127.0.0.1:6800/jsonrpc');
  url.className = 'wide';
  const secret = input('password');
  secret.autocomplete = 'off';
  const remember = input('checkbox');
  const rememberLabel = el('label', 'check');
  rememberLabel.appendChild(remember);
  rememberLabel.appendChild(document.createTextNode('在本机记住密钥（以明文保存在页面存储中；不勾选则只保留到窗口关闭）'));
  const http = input('radio');
  http.name = 'transport';
  const ws = input('radio');
  ws.name = 'transport';
  const interval = input('number');
  interval.min = '0.5';
  interval.max = '60';
  interval.step = '0.5';
  const error = el('div', 'form-error');

  const transport = el('span', 'radio-group');
  const radio = (r: HTMLInputElement, text: string) => {
    const l = el('label', 'radio');
    l.appendChild(r);
    l.appendChild(document.createTextNode(text));
    transport.appendChild(l);
  };
  radio(http, 'HTTP 轮询');
  radio(ws, 'WebSocket（可接收通知，断线自动重连）');

  const fillPicker = () => {
    clear(picker);
    profiles.forEach((p, i) => {
      const o = el('option', '', p.name);
      o.value = String(i);
      picker.appendChild(o);
    });
    picker.value = String(current);
  };
  const show = () => {
    const p = profiles[current];
    name.value = p.name;
    url.value = p.url;
    secret.value = p.secret;
    remember.checked = p.rememberSecret;
    http.checked = p.transport === 'http';
    ws.checked = p.transport === 'websocket';
    interval.value = String(p.interval);
  };
  const collect = (): boolean => {
    const p = profiles[current];
    const seconds = Number(interval.value);
    if (!isRpcUrl(url.value.trim())) {
      error.textContent = '地址应为 http:// 或 https:// 开头的 JSON-RPC 地址，例如 http://127.0.0.1:6800/jsonrpc';
      return false;
    }
    if (!(seconds >= 0.5 && seconds <= 60)) {
      error.textContent = '刷新间隔应在 0.5 到 60 秒之间';
      return false;
    }
    p.name = name.value.trim() || '未命名';
    p.url = url.value.trim();
    p.secret = secret.value;
    p.rememberSecret = remember.checked;
    p.transport = ws.checked ? 'websocket' : 'http';
    p.interval = seconds;
    error.textContent = '';
    return true;
  };

  picker.addEventListener('change', () => {
    if (!collect()) {
      picker.value = String(current);
      return;
    }
    current = Number(picker.value);
    fillPicker();
    show();
  });

  const profileRow = el('div', 'field');
  profileRow.appendChild(el('span', 'field-label', '配置'));
  profileRow.appendChild(picker);
  profileRow.appendChild(button('新建', () => {
    if (!collect()) return;
    const p = defaultProfile();
    p.name = '配置 ' + (profiles.length + 1);
    profiles.push(p);
    current = profiles.length - 1;
    fillPicker();
    show();
  }));
  profileRow.appendChild(button('删除', () => {
    if (profiles.length <= 1) return;
    profiles.splice(current, 1);
    current = 0;
    fillPicker();
    show();
  }));

  d.body.appendChild(profileRow);
  d.body.appendChild(labeled('名称', name));
  d.body.appendChild(labeled('RPC 地址', url));
  d.body.appendChild(labeled('密钥', secret, 'aria2 的 rpc-secret'));
  d.body.appendChild(labeled('', rememberLabel));
  d.body.appendChild(labeled('连接方式', transport));
  d.body.appendChild(labeled('刷新间隔（秒）', interval));
  d.body.appendChild(error);
  d.addButton('取消', () => d.close());
  d.addButton('保存并连接', () => {
    if (!collect()) return;
    d.close();
    onSave({ profiles, current, theme: settings.theme });
  }, true);
  fillPicker();
  show();
  d.open();
}
