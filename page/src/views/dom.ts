// Small DOM helpers. Text always goes in as textContent, never as markup.

export function el<K extends keyof HTMLElementTagNameMap>(tag: K, className?: string, text?: string): HTMLElementTagNameMap[K] {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

export function appendAll(parent: Node, children: Node[]): void {
  for (const c of children) parent.appendChild(c);
}

export function clear(node: Node): void {
  while (node.firstChild) node.removeChild(node.firstChild);
}

export function button(text: string, onClick: () => void, className = 'btn', title?: string): HTMLButtonElement {
  const b = el('button', className, text);
  b.type = 'button';
  if (title) b.title = title;
  b.addEventListener('click', onClick);
  return b;
}

/** Writes text only when it changed: row updates then cost no layout. */
export function setText(node: Node, text: string): void {
  if (node.textContent !== text) node.textContent = text;
}

export function labeled(label: string, control: HTMLElement, hint?: string): HTMLElement {
  const row = el('label', 'field');
  row.appendChild(el('span', 'field-label', label));
  row.appendChild(control);
  if (hint) row.appendChild(el('span', 'field-hint', hint));
  return row;
}

export function input(type: string, value = '', placeholder = ''): HTMLInputElement {
  const i = el('input');
  i.type = type;
  i.value = value;
  if (placeholder) i.placeholder = placeholder;
  return i;
}

/** Copies text to the clipboard through a hidden text area (no async clipboard API in the older engine). */
export function copyText(text: string): boolean {
  const area = el('textarea', 'clipboard-helper');
  area.value = text;
  document.body.appendChild(area);
  area.select();
  let ok = false;
  try {
    ok = document.execCommand('copy');
  } catch (_e) {
    ok = false;
  }
  document.body.removeChild(area);
  return ok;
}
