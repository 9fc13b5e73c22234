// A horizontal bar the user drags to share height between the list above and
// the detail pane below.
import { el } from './dom';

export function makeSplitter(onDrag: (dy: number) => void, onEnd: () => void): HTMLElement {
  const bar = el('div', 'splitter');
  bar.title = '拖动以调整详情区的高度';
  bar.addEventListener('mousedown', (e) => {
    e.preventDefault();
    let last = e.clientY;
    const move = (m: MouseEvent) => {
      onDrag(m.clientY - last);
      last = m.clientY;
    };
    const up = () => {
      document.removeEventListener('mousemove', move);
      document.removeEventListener('mouseup', up);
      document.documentElement.classList.remove('dragging-row');
      onEnd();
    };
    document.documentElement.classList.add('dragging-row');
    document.addEventListener('mousemove', move);
    document.addEventListener('mouseup', up);
  });
  return bar;
}
