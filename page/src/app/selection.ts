// Which rows of the task list are chosen, as a model without the DOM: every
// change takes the list's present order (gids, top to bottom), so a refresh that
// reorders or drops rows never leaves the anchor of a Shift range pointing elsewhere.

export interface Modifiers {
  shift: boolean;
  ctrl: boolean;
}

/** Keys that move the selection in the list. */
export type MoveKey = 'up' | 'down' | 'home' | 'end' | 'pageUp' | 'pageDown';

/** The row a key moves to from `current`, kept inside 0…count-1; -1 for an empty list. */
export function moveTarget(key: MoveKey, current: number, count: number, pageRows: number): number {
  if (count <= 0) return -1;
  const page = Math.max(1, pageRows - 1);
  let to: number;
  switch (key) {
    case 'up': to = current < 0 ? count - 1 : current - 1; break;
    case 'down': to = current < 0 ? 0 : current + 1; break;
    case 'home': to = 0; break;
    case 'end': to = count - 1; break;
    case 'pageUp': to = current < 0 ? 0 : current - page; break;
    case 'pageDown': to = current < 0 ? 0 : current + page; break;
  }
  return Math.max(0, Math.min(count - 1, to));
}

export class Selection {
  readonly chosen = new Set<string>();
  /** Where a Shift range starts. */
  private anchorGid = '';
  /** The row the keyboard moves from: the last clicked or moved-to one. */
  private focusGid = '';

  has(gid: string): boolean {
    return this.chosen.has(gid);
  }

  get size(): number {
    return this.chosen.size;
  }

  /** The focused row's index in order, or -1. */
  focusIndex(order: string[]): number {
    return this.focusGid ? order.indexOf(this.focusGid) : -1;
  }

  /** A click on the row at index: plain chooses it alone, Ctrl toggles it, Shift chooses the range from the anchor. */
  click(order: string[], index: number, m: Modifiers): void {
    const gid = order[index];
    if (gid === undefined) return;
    const anchor = this.anchorGid ? order.indexOf(this.anchorGid) : -1;
    if (m.shift && anchor >= 0) {
      if (!m.ctrl) this.chosen.clear();
      this.addRange(order, anchor, index);
      this.focusGid = gid;
      return;
    }
    if (m.ctrl) {
      if (this.chosen.has(gid)) this.chosen.delete(gid);
      else this.chosen.add(gid);
    } else {
      this.chosen.clear();
      this.chosen.add(gid);
    }
    this.anchorGid = gid;
    this.focusGid = gid;
  }

  /** A right-click keeps a selection that holds the row (the menu acts on all of it), else chooses the row alone. */
  contextClick(order: string[], index: number): void {
    const gid = order[index];
    if (gid !== undefined && !this.chosen.has(gid)) this.click(order, index, { shift: false, ctrl: false });
  }

  /** Keyboard: moves to the row at index; with extend, chooses the range from the anchor to it. */
  moveTo(order: string[], index: number, extend: boolean): void {
    const gid = order[index];
    if (gid === undefined) return;
    const anchor = this.anchorGid ? order.indexOf(this.anchorGid) : -1;
    if (extend && anchor >= 0) {
      this.chosen.clear();
      this.addRange(order, anchor, index);
    } else {
      this.chosen.clear();
      this.chosen.add(gid);
      this.anchorGid = gid;
    }
    this.focusGid = gid;
  }

  selectAll(order: string[]): void {
    for (const gid of order) this.chosen.add(gid);
  }

  clear(): void {
    this.chosen.clear();
    this.anchorGid = '';
    this.focusGid = '';
  }

  /** Forgets tasks that are gone from the engine. */
  prune(exists: (gid: string) => boolean): void {
    this.chosen.forEach((gid) => {
      if (!exists(gid)) this.chosen.delete(gid);
    });
    if (this.anchorGid && !exists(this.anchorGid)) this.anchorGid = '';
    if (this.focusGid && !exists(this.focusGid)) this.focusGid = '';
  }

  /** The chosen items in list order. */
  pick<T extends { gid: string }>(items: T[]): T[] {
    if (this.chosen.size === 0) return [];
    return items.filter((t) => this.chosen.has(t.gid));
  }

  private addRange(order: string[], a: number, b: number): void {
    const from = Math.min(a, b);
    const to = Math.max(a, b);
    for (let i = from; i <= to; i++) this.chosen.add(order[i]);
  }
}
