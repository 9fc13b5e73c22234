// The one place where the page leaves marks for its tests and its benchmark.
// The page itself never reads them back.

export class Probe {
  /** Milliseconds the last refresh spent applying its answer, and their sum. */
  lastApplyMs = 0;
  totalApplyMs = 0;
  refreshCount = 0;
  /** Readings of the waiting or stopped list, and tasks whose names were read. */
  listReads = 0;
  namesRead = 0;

  applied(ms: number): void {
    this.lastApplyMs = ms;
    this.totalApplyMs += ms;
    this.refreshCount++;
  }

  /** Kept on the page too, so a copy can be checked where no clipboard is reachable. */
  copied(text: string): void {
    document.documentElement.setAttribute('data-last-copied', text);
  }
}

export const probe = new Probe();

/** What the benchmark may reach from outside, as window.larkspan. */
export interface ProbeApi {
  probe: Probe;
  replyBytes(): number;
  openDetails(gid: string): void;
  closeDetails(): void;
}

export function exposeProbe(api: ProbeApi): void {
  (window as unknown as { larkspan: ProbeApi }).larkspan = api;
}
