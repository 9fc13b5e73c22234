// Asks before something that cannot be undone.
import { Dialog } from './dialog';
import { el } from '../views/dom';

export function confirmAction(title: string, message: string, okText: string): Promise<boolean> {
  return new Promise<boolean>((resolve) => {
    const d = new Dialog(title, 'dialog-small');
    d.body.appendChild(el('p', 'confirm-text', message));
    let answered = false;
    d.onClose = () => {
      if (!answered) resolve(false);
    };
    d.addButton('取消', () => d.close());
    const ok = d.addButton(okText, () => {
      answered = true;
      d.close();
      resolve(true);
    }, true);
    d.open();
    ok.focus();
  });
}
