// Which engine address and secret the page uses. Inside the program the
// engine's own settings decide for the default connection: the program read
// its port and its secret from aria2.conf and handed them over with the page.
// A connection the user chose (another address) keeps its own secret. The
// handed-over secret lives only in memory: it is never put into a profile, so
// it can never reach localStorage.
import { ConnectionSettings } from '../rpc/client';
import { HostInfo } from '../host';

/** The address the page uses when nobody chose one. */
export const DEFAULT_RPC_URL = 'http://127.0.0.1:6800/jsonrpc';

function sameAddress(a: string, b: string): boolean {
  const norm = (u: string) => u.trim().toLowerCase().replace('://localhost:', '://127.0.0.1:');
  return norm(a) === norm(b);
}

/** Whether `url` is the program's own engine: the default address or the one the program named. */
export function isProgramEngine(url: string, host: HostInfo): boolean {
  return sameAddress(url, DEFAULT_RPC_URL) || (host.rpc !== '' && sameAddress(url, host.rpc));
}

/** The settings for a profile's client; the profile itself is left as it is. */
export function connectionFor(profile: ConnectionSettings, host: HostInfo): ConnectionSettings {
  const own: ConnectionSettings = { url: profile.url, secret: profile.secret, transport: profile.transport };
  if (!host.available || !isProgramEngine(profile.url, host)) return own;
  return {
    url: host.rpc || profile.url,
    secret: host.secret || profile.secret,
    transport: profile.transport,
  };
}

/** Whether the program gave the page a secret for the engine it is connected to. */
export function hostSecretApplies(url: string, host: HostInfo): boolean {
  return host.available && host.secret !== '' && isProgramEngine(url, host);
}
