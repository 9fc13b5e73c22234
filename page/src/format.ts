// Plain-text formatters. Every function returns a string for textContent;
// missing, negative or non-numeric input gives a neutral "-" rather than NaN.

const UNITS = ['B', 'KiB', 'MiB', 'GiB', 'TiB', 'PiB', 'EiB'];

function toNumber(value: number | string | undefined | null): number {
  if (value === undefined || value === null || value === '') return NaN;
  return typeof value === 'number' ? value : Number(value);
}

function pad2(n: number): string {
  return n < 10 ? '0' + n : String(n);
}

/** Binary units, three significant digits: 1023 B, 1.00 KiB, 15.3 MiB, 100 GiB. */
export function formatBytes(value: number | string | undefined | null): string {
  let n = toNumber(value);
  if (!isFinite(n) || n < 0) return '-';
  if (n < 1024) return Math.round(n) + ' B';
  let unit = 0;
  while (n >= 1024 && unit < UNITS.length - 1) {
    n /= 1024;
    unit++;
  }
  // Rounding 1023.9 KiB to "1024 KiB" would read oddly: move up a unit instead.
  if (n >= 999.5 && unit < UNITS.length - 1) {
    n /= 1024;
    unit++;
  }
  const digits = n >= 100 ? 0 : n >= 10 ? 1 : 2;
  return n.toFixed(digits) + ' ' + UNITS[unit];
}

export function formatSpeed(value: number | string | undefined | null): string {
  const n = toNumber(value);
  if (!isFinite(n) || n < 0) return '-';
  if (n === 0) return '0 B/s';
  return formatBytes(n) + '/s';
}

/** Remaining time as 45秒, 3分05秒, 2时07分, 3天04时; unknown or endless gives "-". */
export function formatDuration(seconds: number | undefined | null): string {
  if (seconds === undefined || seconds === null || !isFinite(seconds) || seconds < 0) return '-';
  const s = Math.round(seconds);
  if (s < 60) return s + '秒';
  if (s < 3600) return Math.floor(s / 60) + '分' + pad2(s % 60) + '秒';
  if (s < 86400) return Math.floor(s / 3600) + '时' + pad2(Math.floor((s % 3600) / 60)) + '分';
  const days = Math.floor(s / 86400);
  if (days > 999) return '-';
  return days + '天' + pad2(Math.floor((s % 86400) / 3600)) + '时';
}

/** Seconds left at the current speed, or NaN when it cannot be known. */
export function remainingSeconds(total: number, done: number, speed: number): number {
  if (!(total > 0) || !(speed > 0) || done >= total) return done >= total && total > 0 ? 0 : NaN;
  return (total - done) / speed;
}

/** Progress as a percentage with one decimal, never 100.0 before the last byte. */
export function formatPercent(done: number, total: number): string {
  if (!(total > 0) || !(done >= 0)) return '0%';
  if (done >= total) return '100%';
  const p = Math.floor((done / total) * 1000) / 10;
  return p.toFixed(1) + '%';
}

export function progressRatio(done: number, total: number): number {
  if (!(total > 0) || !(done > 0)) return 0;
  return Math.min(1, done / total);
}

/** Local date and time, YYYY-MM-DD HH:MM:SS in the computer's zone. */
export function formatTime(epochSeconds: number): string {
  if (!isFinite(epochSeconds) || epochSeconds <= 0) return '-';
  const d = new Date(epochSeconds * 1000);
  return d.getFullYear() + '-' + pad2(d.getMonth() + 1) + '-' + pad2(d.getDate()) + ' ' +
    pad2(d.getHours()) + ':' + pad2(d.getMinutes()) + ':' + pad2(d.getSeconds());
}

/** The last component of a path, for either separator. */
export function baseName(path: string): string {
  const trimmed = path.replace(/[\\/]+$/, '');
  const i = Math.max(trimmed.lastIndexOf('/'), trimmed.lastIndexOf('\\'));
  return i >= 0 ? trimmed.slice(i + 1) : trimmed;
}

/** Parses a size such as "1M", "512K", "0", "1.5G" into bytes; NaN when malformed. */
export function parseSize(text: string): number {
  const m = /^\s*(\d+(?:\.\d+)?)\s*([kKmMgG]?)\s*$/.exec(text);
  if (!m) return NaN;
  const scale: { [unit: string]: number } = { '': 1, k: 1024, m: 1048576, g: 1073741824 };
  return Math.round(parseFloat(m[1]) * scale[m[2].toLowerCase()]);
}
