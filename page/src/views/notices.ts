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

  /** A notice with buttons; any of them closes it, and so does time. */
  offer(text: string, choices: Array<{ text: string; act: () => void }>, seconds = 30): void {
    const note = el('div', 'notice notice-info notice-offer', text);
    const close = () => {
      if (note.parentNode) note.parentNode.removeChild(note);
    };
    for (const choice of choices) {
      const b = el('button', 'btn btn-small', choice.text);
      b.addEventListener('click', () => {
        close();
        choice.act();
      });
      note.appendChild(b);
    }
    this.root.appendChild(note);
    while (this.root.childNodes.length > 5) this.root.removeChild(this.root.firstChild as Node);
    window.setTimeout(close, seconds * 1000);
  }
}
