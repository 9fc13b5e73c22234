// Connection profiles and page preferences, kept in localStorage. A profile's
// secret is written there only when the user asked to remember it; otherwise
// it lives in sessionStorage, for as long as the window is open.
import { ConnectionSettings, TransportKind } from '../rpc/client';

export interface Profile extends ConnectionSettings {
  name: string;
  /** Seconds between refreshes while something is active. */
  interval: number;
  /** Whether the secret is kept in localStorage (in the clear) across restarts. */
  rememberSecret: boolean;
}

export interface PageSettings {
  profiles: Profile[];
  current: number;
  theme: 'light' | 'dark';
}

export interface SettingsStores {
  local: Storage | null;
  session: Storage | null;
}

const KEY = 'larkspan.settings';
const SESSION_SECRETS = 'larkspan.secrets';

export function defaultProfile(): Profile {
  return { name: '本机', url: 'http://127.0.0.1:6800/jsonrpc', secret: '', transport: 'http', interval: 1, rememberSecret: false };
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
    rememberSecret: p.rememberSecret === true,
  };
}

/** Whether text is an address the page can talk to: http(s) with a host. */
export function isRpcUrl(text: string): boolean {
  return /^https?:\/\/[^\s/?#]+(\/[^\s]*)?$/i.test(text);
}

function readJson(storage: Storage | null, key: string): unknown {
  try {
    return storage ? JSON.parse(storage.getItem(key) || 'null') : null;
  } catch (_e) {
    return null;
  }
}

function secretKey(p: Profile): string {
  return p.name + '\n' + p.url;
}

export function loadSettings(stores: SettingsStores): PageSettings {
  const raw = readJson(stores.local, KEY) as Partial<PageSettings> | null;
  const profiles = raw && Array.isArray(raw.profiles) && raw.profiles.length > 0 ? raw.profiles.map(cleanProfile) : [defaultProfile()];
  const secrets = (readJson(stores.session, SESSION_SECRETS) || {}) as { [key: string]: unknown };
  for (const p of profiles) {
    const kept = secrets[secretKey(p)];
    if (!p.rememberSecret && typeof kept === 'string') p.secret = kept;
  }
  const current = raw && typeof raw.current === 'number' && raw.current >= 0 && raw.current < profiles.length ? raw.current : 0;
  const theme = raw && raw.theme === 'dark' ? 'dark' : 'light';
  return { profiles, current, theme };
}

export function saveSettings(stores: SettingsStores, settings: PageSettings): void {
  const secrets: { [key: string]: string } = {};
  const stored = settings.profiles.map((p) => {
    if (p.rememberSecret) return p;
    if (p.secret) secrets[secretKey(p)] = p.secret;
    return Object.assign({}, p, { secret: '' });
  });
  try {
    if (stores.local) stores.local.setItem(KEY, JSON.stringify({ profiles: stored, current: settings.current, theme: settings.theme }));
    if (stores.session) stores.session.setItem(SESSION_SECRETS, JSON.stringify(secrets));
  } catch (_e) {
    // A full or disabled storage only loses the preference, never the page.
  }
}

export function safeStores(): SettingsStores {
  const get = (name: 'localStorage' | 'sessionStorage'): Storage | null => {
    try {
      return window[name];
    } catch (_e) {
      return null;
    }
  };
  return { local: get('localStorage'), session: get('sessionStorage') };
}
