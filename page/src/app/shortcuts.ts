// Keyboard shortcuts: Delete, Space, Ctrl+A, Ctrl+N, F5, Ctrl+F.
import { Controller } from './controller';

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
    if (c.dialogOpen() || typingIn(e.target)) return;
    const ctrl = e.ctrlKey || e.metaKey;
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
    } else if (e.keyCode === 13) { // Enter opens the details
      c.act('details');
    }
  });
}
