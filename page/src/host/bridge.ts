// The page's side of the bridge to the program.
//
//   hostCall('open', { path }) -> Promise of the program's result; rejects
//     with an Error whose message is Chinese text fit to show.
//   onHostEvent('newDownload', (data) => ...) -> events the program sends.
//
// A message travels as a navigation of this document to
// "larkspan:" + encodeURIComponent(JSON), which the program catches and
// cancels; the answer comes back as a call of larkspanHost.receive(...).
// One message is on its way at a time: a later navigation started in the
// same moment could overtake or cancel an earlier one. Nothing is sent
// before the document has loaded.
import { hostInfo } from './hostValues';

export const MAX_MESSAGE_BYTES = 64 * 1024;
const REPLY_TIMEOUT_MS = 15000;

export interface HostReply {
  reply?: number;
  ok?: boolean;
  result?: unknown;
  error?: string;
  event?: string;
  data?: unknown;
}

interface Outgoing {
  id: number;
  url: string;
  resolve: (value: unknown) => void;
  reject: (error: Error) => void;
}

type Transport = (url: string) => void;

let transport: Transport = (url) => {
  window.location.href = url;
};
let nextId = 1;
const queue: Outgoing[] = [];
let inFlight: Outgoing | null = null;
let inFlightTimer = 0;
const eventHandlers: { [name: string]: Array<(data: unknown) => void> } = {};

export function hostAvailable(): boolean {
  return hostInfo().available;
}

/** Tests put their own transport here. */
export function setHostTransport(t: Transport): void {
  transport = t;
}

let waitingForLoad = false;

function sendNext(): void {
  if (inFlight || queue.length === 0) return;
  // A navigation started while the document still loads stops its loading:
  // its load event would never come.
  if (document.readyState !== 'complete') {
    if (!waitingForLoad) {
      waitingForLoad = true;
      window.addEventListener('load', () => {
        waitingForLoad = false;
        sendNext();
      });
    }
    return;
  }
  const next = queue.shift() as Outgoing;
  inFlight = next;
  inFlightTimer = window.setTimeout(() => {
    if (inFlight !== next) return;
    inFlight = null;
    next.reject(new Error('程序没有回应'));
    sendNext();
  }, REPLY_TIMEOUT_MS);
  transport(next.url);
}

export function hostCall(action: string, args: object = {}): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const info = hostInfo();
    if (!info.available) {
      reject(new Error('页面不在 Larkspan 程序中运行，无法使用此功能'));
      return;
    }
    const id = nextId++;
    const url = 'larkspan:' + encodeURIComponent(JSON.stringify({ key: info.key, id, action, args }));
    if (url.length > MAX_MESSAGE_BYTES) {
      reject(new Error('要交给程序的内容太多'));
      return;
    }
    queue.push({ id, url, resolve, reject });
    sendNext();
  });
}

export function onHostEvent(name: string, handler: (data: unknown) => void): void {
  (eventHandlers[name] = eventHandlers[name] || []).push(handler);
}

/** Called by the program with a reply or an event. */
export function receive(message: HostReply): void {
  if (!message || typeof message !== 'object') return;
  if (typeof message.event === 'string') {
    for (const handler of eventHandlers[message.event] || []) {
      try {
        handler(message.data);
      } catch (e) {
        // One handler's fault must not keep the others from the event.
        window.setTimeout(() => { throw e; }, 0);
      }
    }
    return;
  }
  const current = inFlight;
  if (!current || message.reply !== current.id) return;
  window.clearTimeout(inFlightTimer);
  inFlight = null;
  if (message.ok) current.resolve(message.result);
  else current.reject(new Error(typeof message.error === 'string' && message.error ? message.error : '程序未能完成操作'));
  sendNext();
}

/** Makes receive() reachable for the program and tells it the page is ready for events. */
export function installHost(): void {
  (window as unknown as { larkspanHost: { receive: typeof receive } }).larkspanHost = { receive };
  if (hostAvailable()) hostCall('ready').catch(() => undefined);
}
