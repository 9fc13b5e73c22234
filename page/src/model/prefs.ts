// How the user left the page: view, sort, search, columns and the detail pane's
// height, kept in localStorage apart from the connection settings. Nothing
// secret is ever written here.
import { ViewName } from './planner';
import { SortKey } from './tasks';

export interface ColumnPref {
  /** Chosen off by the user (the narrow-window rule may still hide a column that is on). */
  hidden: boolean;
  /** Width in pixels the user dragged it to; 0 keeps the default. */
  width: number;
}

export interface ViewPrefs {
  view: ViewName;
  sort: SortKey;
  descending: boolean;
  search: string;
  columns: { [key: string]: ColumnPref };
  /** Height of the detail pane in pixels; 0 keeps the default. */
  paneHeight: number;
}

const KEY = 'larkspan.view';
const VIEWS: ViewName[] = ['all', 'active', 'waiting', 'complete', 'error'];
const SORTS: SortKey[] = ['queue', 'name', 'size', 'progress', 'speed', 'added'];
const MAX_SEARCH = 200;

export function defaultPrefs(): ViewPrefs {
  return { view: 'all', sort: 'queue', descending: false, search: '', columns: {}, paneHeight: 0 };
}

function pixels(v: unknown, min: number, max: number): number {
  return typeof v === 'number' && isFinite(v) && v >= min && v <= max ? Math.round(v) : 0;
}

/** Reads stored preferences; anything missing or odd falls back to the default. */
export function loadPrefs(storage: Storage | null): ViewPrefs {
  const d = defaultPrefs();
  let raw: Partial<ViewPrefs> | null = null;
  try {
    raw = storage ? (JSON.parse(storage.getItem(KEY) || 'null') as Partial<ViewPrefs> | null) : null;
  } catch (_e) {
    raw = null;
  }
  if (!raw || typeof raw !== 'object') return d;
  const columns: { [key: string]: ColumnPref } = {};
  if (raw.columns && typeof raw.columns === 'object') {
    for (const key of Object.keys(raw.columns)) {
      if (!/^[a-z]{1,20}$/.test(key)) continue;
      const c = raw.columns[key] as Partial<ColumnPref>;
      if (!c || typeof c !== 'object') continue;
      columns[key] = { hidden: c.hidden === true, width: pixels(c.width, 30, 1000) };
    }
  }
  return {
    view: VIEWS.indexOf(raw.view as ViewName) >= 0 ? (raw.view as ViewName) : d.view,
    sort: SORTS.indexOf(raw.sort as SortKey) >= 0 ? (raw.sort as SortKey) : d.sort,
    descending: raw.descending === true,
    search: typeof raw.search === 'string' ? raw.search.slice(0, MAX_SEARCH) : '',
    columns,
    paneHeight: pixels(raw.paneHeight, 60, 4000),
  };
}

export function savePrefs(storage: Storage | null, prefs: ViewPrefs): void {
  try {
    if (storage) storage.setItem(KEY, JSON.stringify(prefs));
  } catch (_e) {
    // A full or disabled storage only loses the preference, never the page.
  }
}
