// A small loopback HTTP file server for the tests: serves generated files with
// Range support, slowly enough (a chosen rate) to watch a download progress.
import { createServer } from 'node:http';

export class FileServer {
  /** files: { '/path': Buffer }, rate: bytes per second (0 = as fast as possible). */
  constructor(files = {}, rate = 0) {
    this.files = files;
    this.rate = rate;
    this.sockets = new Set();
    this.requests = [];
    this.server = createServer((req, res) => this.handle(req, res));
    this.server.on('connection', (s) => {
      this.sockets.add(s);
      s.on('close', () => this.sockets.delete(s));
    });
  }

  async start() {
    await new Promise((r) => this.server.listen(0, '127.0.0.1', r));
    this.port = this.server.address().port;
    return this;
  }

  url(path) {
    return 'http://127.0.0.1:' + this.port + path;
  }

  handle(req, res) {
    const path = decodeURIComponent(req.url.split('?')[0]);
    this.requests.push(path);
    const data = this.files[path];
    if (!data) {
      res.writeHead(404, { 'Content-Length': 0 });
      res.end();
      return;
    }
    let start = 0;
    let end = data.length - 1;
    const range = /^bytes=(\d+)-(\d*)$/.exec(req.headers.range || '');
    if (range) {
      start = Number(range[1]);
      if (range[2]) end = Math.min(end, Number(range[2]));
      if (start > end) {
        res.writeHead(416, { 'Content-Range': 'bytes */' + data.length });
        res.end();
        return;
      }
      res.writeHead(206, { 'Content-Length': end - start + 1, 'Content-Range': `bytes ${start}-${end}/${data.length}`, 'Accept-Ranges': 'bytes' });
    } else {
      res.writeHead(200, { 'Content-Length': data.length, 'Accept-Ranges': 'bytes' });
    }
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    const body = data.subarray(start, end + 1);
    if (!this.rate) {
      res.end(body);
      return;
    }
    // Send in 10 slices a second at the chosen rate.
    const slice = Math.max(1, Math.floor(this.rate / 10));
    let pos = 0;
    const timer = setInterval(() => {
      if (res.destroyed) {
        clearInterval(timer);
        return;
      }
      const next = Math.min(body.length, pos + slice);
      res.write(body.subarray(pos, next));
      pos = next;
      if (pos >= body.length) {
        clearInterval(timer);
        res.end();
      }
    }, 100);
    res.on('close', () => clearInterval(timer));
  }

  async stop() {
    for (const s of this.sockets) s.destroy();
    await new Promise((r) => this.server.close(r));
  }
}
