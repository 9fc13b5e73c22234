// The shapes of aria2's answers that the page reads. Numbers arrive as strings.

export type TaskStatus = 'active' | 'waiting' | 'paused' | 'error' | 'complete' | 'removed';

export interface Aria2Uri { uri: string; status: string }

export interface Aria2File {
  index: string;
  path: string;
  length: string;
  completedLength: string;
  selected: string;
  uris?: Aria2Uri[];
}

export interface Aria2Bittorrent {
  announceList?: string[][];
  comment?: string;
  creationDate?: number;
  mode?: string;
  info?: { name?: string };
}

export interface Aria2Status {
  gid: string;
  status?: TaskStatus;
  totalLength?: string;
  completedLength?: string;
  uploadLength?: string;
  downloadSpeed?: string;
  uploadSpeed?: string;
  connections?: string;
  numSeeders?: string;
  seeder?: string;
  infoHash?: string;
  errorCode?: string;
  errorMessage?: string;
  dir?: string;
  files?: Aria2File[];
  bittorrent?: Aria2Bittorrent;
  bitfield?: string;
  numPieces?: string;
  pieceLength?: string;
  followedBy?: string[];
  following?: string;
  belongsTo?: string;
  verifiedLength?: string;
}

export interface Aria2GlobalStat {
  downloadSpeed: string;
  uploadSpeed: string;
  numActive: string;
  numWaiting: string;
  numStopped: string;
  numStoppedTotal: string;
}

export interface Aria2Peer {
  peerId: string;
  ip: string;
  port: string;
  bitfield: string;
  amChoking: string;
  peerChoking: string;
  downloadSpeed: string;
  uploadSpeed: string;
  seeder: string;
}

export interface Aria2Server {
  index: string;
  servers: Array<{ uri: string; currentUri: string; downloadSpeed: string }>;
}
