// Connection profiles and page preferences, kept in localStorage.
import { ConnectionSettings, TransportKind } from '../rpc/client';

export interface Profile extends ConnectionSettings {
  name: string;
  /** Seconds between refreshes while something is active. */
  interval: number;
}

export interface PageSettings {
  profiles: Profile[];
  current: number;
  theme: 'light' | 'dark';
}

const KEY = 'larkspan.settings';

export function defaultProfile(): Profile {
  return { name: '本机', url: 'http://127.0.0.1:6800/jsonrpc', secret: '', transport: 'http', interval: 1 };
}

function cleanProfile(p: Partial<Profile> | null | undefined): Profile {
  const d = defaultProfile();
  if (!p || typeof p !== 'object') return d;
  const transport: TransportKind = p.transport === 'websocket' ? 'websocket' : 'http';
  const interval = typeof p.interval === 'number' && p.interval >= 0.5 && p.interval <= 60 ? p.interval : d.interval;
  return {
    name: typeof p.name === 'string' && p.name ? p.name : d.name,
    url: typeof p.url === 'string' && isRpcUrl(p.url) ? p.url : d.url,
    secret: typeof p.secret === 'string' ? p.secret : '',
    transport,
    interval,
  };
}

/** Whether text is an address the page can talk to: http(s) with a host. */
export function isRpcUrl(text: string): boolean {
  return /^https?:\/\/[^\s/?#]+(\/[^\s]*)?$/i.test(text);
}

export function loadSettings(storage: Storage | null): PageSettings {
  let raw: Partial<PageSettings> | null = null;
  try {
    raw = storage ? (JSON.parse(storage.getItem(KEY) || 'null') as Partial<PageSettings>) : null;
  } catch (_e) {
    raw = null;
  }
  const profiles = raw && Array.isArray(raw.profiles) && raw.profiles.length > 0 ? raw.profiles.map(cleanProfile) : [defaultProfile()];
  const current = raw && typeof raw.current === 'number' && raw.current >= 0 && raw.current < profiles.length ? raw.current : 0;
  const theme = raw && raw.theme === 'dark' ? 'dark' : 'light';
  return { profiles, current, theme };
}

export function saveSettings(storage: Storage | null, settings: PageSettings): void {
  if (!storage) return;
  try {
    storage.setItem(KEY, JSON.stringify(settings));
  } catch (_e) {
    // A full or disabled storage only loses the preference, never the page.
  }
}

export function safeLocalStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch (_e) {
    return null;
  }
}
