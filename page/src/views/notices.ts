// Short in-page notices (task finished, action failed) that fade by themselves.
import { el } from './dom';

export class Notices {
  readonly root: HTMLElement;

  constructor() {
    this.root = el('div', 'notices');
    this.root.setAttribute('role', 'status');
  }

  show(text: string, kind: 'info' | 'ok' | 'error' = 'info', seconds = 5): void {
    const note = el('div', 'notice notice-' + kind, text);
    this.root.appendChild(note);
    while (this.root.childNodes.length > 5) this.root.removeChild(this.root.firstChild as Node);
    window.setTimeout(() => {
      if (note.parentNode) note.parentNode.removeChild(note);
    }, seconds * 1000);
  }
}
