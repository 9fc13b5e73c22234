// A modal dialog frame: title, body, buttons; Escape closes it.
import { el, button } from './../views/dom';

export class Dialog {
  readonly overlay: HTMLElement;
  readonly body: HTMLElement;
  readonly footer: HTMLElement;
  private onKey: (e: KeyboardEvent) => void;
  onClose: () => void = () => undefined;

  constructor(title: string, className = '') {
    this.overlay = el('div', 'overlay');
    const box = el('div', 'dialog ' + className);
    box.setAttribute('role', 'dialog');
    const head = el('div', 'dialog-head');
    head.appendChild(el('h2', 'dialog-title', title));
    head.appendChild(button('×', () => this.close(), 'btn-icon dialog-close', '关闭'));
    this.body = el('div', 'dialog-body');
    this.footer = el('div', 'dialog-foot');
    box.appendChild(head);
    box.appendChild(this.body);
    box.appendChild(this.footer);
    this.overlay.appendChild(box);
    this.onKey = (e: KeyboardEvent) => {
      if (e.keyCode === 27) this.close();
    };
  }

  addButton(text: string, onClick: () => void, primary = false): HTMLButtonElement {
    const b = button(text, onClick, primary ? 'btn btn-primary' : 'btn');
    this.footer.appendChild(b);
    return b;
  }

  open(): void {
    document.body.appendChild(this.overlay);
    document.addEventListener('keydown', this.onKey);
    const first = this.overlay.querySelector('input, textarea, select') as HTMLElement | null;
    if (first) first.focus();
  }

  close(): void {
    document.removeEventListener('keydown', this.onKey);
    if (this.overlay.parentNode) {
      this.overlay.parentNode.removeChild(this.overlay);
      this.onClose();
    }
  }

  static isOpen(): boolean {
    return document.querySelector('.overlay') !== null;
  }
}
