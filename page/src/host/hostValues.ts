// The values the program writes into the page's
// <meta name="larkspan-host"> before the page runs: "name=value&..." with
// percent-encoded values. In a plain browser the placeholder's marker is
// still there and the page runs without the program.
export const HOST_MARKER = '@@larkspan-host@@';

export interface HostInfo {
  /** True when the program serves the page and offers the bridge. */
  available: boolean;
  key: string;
  /** aria2's rpc-secret as the program read it from aria2.conf; '' when none. */
  secret: string;
  /** The RPC address the program's aria2 listens on; '' when unknown. */
  rpc: string;
}

/** The name/value pairs of the meta element's content; null for the untouched placeholder. */
export function parseHostValues(content: string): { [name: string]: string } | null {
  if (content.indexOf(HOST_MARKER) >= 0) return null;
  const values: { [name: string]: string } = {};
  for (const pair of content.trim().split('&')) {
    const at = pair.indexOf('=');
    if (at <= 0) continue;
    const name = pair.slice(0, at);
    if (!/^[A-Za-z0-9_]{1,32}$/.test(name)) continue;
    try {
      values[name] = decodeURIComponent(pair.slice(at + 1));
    } catch (_e) {
      // A value that does not decode is left out.
    }
  }
  return values;
}

export function hostInfoFrom(content: string | null): HostInfo {
  const values = content === null ? null : parseHostValues(content);
  const key = values && values.key ? values.key : '';
  return {
    available: key !== '',
    key,
    secret: (values && values.secret) || '',
    rpc: (values && values.rpc) || '',
  };
}

let cached: HostInfo | null = null;

/** What the program handed to the page; read once from the document. */
export function hostInfo(): HostInfo {
  if (!cached) {
    const meta = typeof document !== 'undefined' ? document.querySelector('meta[name="larkspan-host"]') : null;
    cached = hostInfoFrom(meta ? meta.getAttribute('content') : null);
  }
  return cached;
}
