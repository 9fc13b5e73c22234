// The page's link to the program that serves it (absent in a plain browser).
export { hostInfo } from './hostValues';
export type { HostInfo } from './hostValues';
export { hostAvailable, hostCall, onHostEvent, receive, installHost } from './bridge';
