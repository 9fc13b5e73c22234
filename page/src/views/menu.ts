// A pop-up menu (right-click on rows or the list header, and the tool bar's
// drop-downs). One is open at a time; it closes on a choice, a click elsewhere,
// Escape, a scroll or a resize. Up, Down and Enter move through it.
import { el, clear } from './dom';

export interface MenuItem {
  label: string;
  action: () => void;
  /** Shown greyed when false. */
  enabled?: () => boolean;
  /** Left out entirely when false (for items that need the host program). */
  available?: () => boolean;
  /** A tick before the label when true; undefined shows no tick column. */
  checked?: () => boolean;
  separatorBefore?: boolean;
  /** A stable name, set as data-action, for tests and styling. */
  name?: string;
  title?: string;
}

let open: { root: HTMLElement; close: () => void } | null = null;

export function closeMenu(): void {
  if (open) open.close();
}

export function menuOpen(): boolean {
  return open !== null;
}

/** Opens the menu at the given page position, kept inside the window. */
export function openMenu(items: MenuItem[], x: number, y: number, className = ''): HTMLElement {
  closeMenu();
  const root = el('div', 'menu' + (className ? ' ' + className : ''));
  root.setAttribute('role', 'menu');
  const buttons: HTMLButtonElement[] = [];
  let first = true;
  for (const item of items) {
    if (item.available && !item.available()) continue;
    if (item.separatorBefore && !first) root.appendChild(el('div', 'menu-separator'));
    first = false;
    const b = el('button', 'menu-item');
    b.type = 'button';
    b.setAttribute('role', 'menuitem');
    if (item.name) b.setAttribute('data-action', item.name);
    if (item.title) b.title = item.title;
    if (item.checked) {
      const on = item.checked();
      b.appendChild(el('span', 'menu-check', on ? '✓' : ''));
      b.setAttribute('aria-checked', on ? 'true' : 'false');
    }
    b.appendChild(el('span', 'menu-label', item.label));
    b.disabled = item.enabled ? !item.enabled() : false;
    b.addEventListener('click', (e) => {
      e.stopPropagation();
      if (b.disabled) return;
      close();
      item.action();
    });
    buttons.push(b);
    root.appendChild(b);
  }
  const onDown = (e: Event) => {
    if (!root.contains(e.target as Node)) close();
  };
  const onKey = (e: KeyboardEvent) => {
    const enabled = buttons.filter((b) => !b.disabled);
    const at = enabled.indexOf(document.activeElement as HTMLButtonElement);
    if (e.keyCode === 27) close();
    else if (e.keyCode === 40 || e.keyCode === 38) {
      const step = e.keyCode === 40 ? 1 : -1;
      const next = enabled[(at + step + enabled.length) % enabled.length];
      if (next) next.focus();
    } else return;
    e.preventDefault();
    e.stopPropagation();
  };
  const onAway = () => close();
  function close(): void {
    if (!open || open.root !== root) return;
    open = null;
    document.removeEventListener('mousedown', onDown, true);
    document.removeEventListener('keydown', onKey, true);
    window.removeEventListener('resize', onAway);
    window.removeEventListener('blur', onAway);
    document.removeEventListener('scroll', onAway, true);
    clear(root);
    if (root.parentNode) root.parentNode.removeChild(root);
  }
  document.body.appendChild(root);
  // Kept inside the window: open to the left or upwards where there is no room.
  const w = root.offsetWidth;
  const h = root.offsetHeight;
  const left = Math.max(0, Math.min(x, window.innerWidth - w - 2));
  const top = y + h > window.innerHeight ? Math.max(0, y - h) : y;
  root.style.left = left + 'px';
  root.style.top = top + 'px';
  open = { root, close };
  document.addEventListener('mousedown', onDown, true);
  document.addEventListener('keydown', onKey, true);
  window.addEventListener('resize', onAway);
  window.addEventListener('blur', onAway);
  document.addEventListener('scroll', onAway, true);
  const firstEnabled = buttons.filter((b) => !b.disabled)[0];
  if (firstEnabled) firstEnabled.focus();
  return root;
}
