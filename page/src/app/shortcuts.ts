// Keyboard shortcuts: Delete, Space, Ctrl+A, Ctrl+N, F5, Ctrl+F, and the
// arrows, Home, End, PageUp and PageDown (with Shift to extend) in the list,
// the menu key or Shift+F10 for the row menu.
import { Controller } from './controller';
import { MoveKey } from './selection';
import { menuOpen } from '../views/menu';

const MOVES: { [keyCode: number]: MoveKey } = { 38: 'up', 40: 'down', 36: 'home', 35: 'end', 33: 'pageUp', 34: 'pageDown' };

function typingIn(target: EventTarget | null): boolean {
  const t = target as HTMLElement | null;
  if (!t || !t.tagName) return false;
  const tag = t.tagName.toLowerCase();
  return tag === 'input' || tag === 'textarea' || tag === 'select' || t.isContentEditable;
}

export function installShortcuts(c: Controller): void {
  document.addEventListener('keydown', (e: KeyboardEvent) => {
    if (e.keyCode === 116) { // F5 refreshes the data, not the page
      e.preventDefault();
      c.refreshNow();
      return;
    }
    if (c.dialogOpen() || menuOpen() || typingIn(e.target)) return;
    const ctrl = e.ctrlKey || e.metaKey;
    const move = MOVES[e.keyCode];
    if (move && !ctrl && !e.altKey) {
      e.preventDefault();
      c.moveSelection(move, e.shiftKey);
      return;
    }
    if (ctrl && e.keyCode === 65) { // Ctrl+A
      e.preventDefault();
      c.selectAll();
    } else if (ctrl && e.keyCode === 78) { // Ctrl+N
      e.preventDefault();
      c.openNewTask();
    } else if (ctrl && e.keyCode === 70) { // Ctrl+F
      e.preventDefault();
      c.focusSearch();
    } else if (e.keyCode === 46) { // Delete
      e.preventDefault();
      c.removeChosen();
    } else if (e.keyCode === 32) { // Space
      e.preventDefault();
      c.togglePause();
    } else if (e.keyCode === 93 || (e.shiftKey && e.keyCode === 121)) { // the menu key, Shift+F10
      e.preventDefault();
      c.openRowMenuAtFocus();
    } else if (e.keyCode === 13) { // Enter opens the details
      c.act('details');
    }
  });
}
