#!/usr/bin/python3
"""Checks the shipped engine settings with Debian's real aria2c.

    check_conf.py CONF_DIR rpc|resume

CONF_DIR holds what the release folder gets beside Larkspan.exe (aria2.conf and
the empty aria2.session). It is copied to a scratch folder, which becomes the
engine's current directory, as the program's folder is on Windows. The engine
runs in the foreground without "-D": on Linux daemon mode forks and changes to
"/", where the file's relative paths (aria2.session, Downloads) would not
resolve; aria2's Windows build cannot fork, so there "-D" changes nothing and
the engine keeps the program's folder as its current directory. Its RPC
port is moved to a free loopback port on the command line; every other setting
comes from the file.

rpc:    the file is accepted, RPC answers aria2.getVersion to a page of origin
        "null" (a file: page) with the CORS headers it needs, and listens on
        loopback only.
resume: a download served slowly on loopback, interrupted by stopping the
        engine, is listed again after a restart with the same settings and
        finishes from where it stopped, with the right bytes.
crash:  the same when the engine is killed (SIGKILL, as a crash, a power cut
        or an end-task would): a paused task added over RPC 6 s before is
        listed again with its options, and a download killed part way resumes
        with a Range request and ends with the right bytes.
torn:   the session file is never cut short: the engine is killed at random
        moments while it rewrites a large session, and every time what is
        left is a whole session.
"""
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

ARIA2C = "/usr/bin/aria2c"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Engine:
    """One aria2c run in `folder` with the shipped conf and `port` for RPC."""

    def __init__(self, folder, port):
        self.folder = folder
        self.port = port
        self.log = open(os.path.join(folder, "engine.log"), "ab")
        self.process = subprocess.Popen(
            [ARIA2C, "--conf-path=aria2.conf", "--rpc-listen-port=%d" % port],
            cwd=folder, stdout=self.log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        deadline = time.time() + 15
        while True:
            try:
                self.call("aria2.getVersion")
                return
            except (OSError, urllib.error.URLError):
                if self.process.poll() is not None:
                    self.log.close()
                    fail("aria2c refused the settings (exit %d):\n%s"
                         % (self.process.returncode, self.log_text()))
                if time.time() > deadline:
                    self.kill()
                    fail("aria2c did not answer on port %d:\n%s" % (self.port, self.log_text()))
                time.sleep(0.1)

    def log_text(self):
        with open(os.path.join(self.folder, "engine.log"), "rb") as log:
            return log.read().decode("utf-8", "replace")

    def request(self, body, headers, method="POST"):
        request = urllib.request.Request(
            "http://127.0.0.1:%d/jsonrpc" % self.port, data=body, method=method, headers=headers)
        with urllib.request.urlopen(request, timeout=10) as response:
            return response.status, dict(response.headers), response.read()

    def call(self, method, *params):
        body = json.dumps({"jsonrpc": "2.0", "id": "t", "method": method,
                           "params": list(params)}).encode()
        _, _, answer = self.request(body, {"Content-Type": "application/json"})
        return json.loads(answer)["result"]

    def stop(self):
        """Stops the engine at once; it still saves the session and the control files."""
        self.call("aria2.forceShutdown")
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.kill()
            fail("aria2c did not stop after aria2.forceShutdown")
        self.log.close()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if not self.log.closed:
            self.log.close()


def loopback_only(port):
    """True when every listening socket on `port` is bound to a loopback address."""
    addresses = []
    for table, loopback in (("/proc/net/tcp", {"0100007F"}),
                            ("/proc/net/tcp6", {"00000000000000000000000001000000"})):
        if not os.path.exists(table):
            continue
        with open(table) as lines:
            next(lines)
            for line in lines:
                fields = line.split()
                address, port_hex = fields[1].split(":")
                if fields[3] == "0A" and int(port_hex, 16) == port:
                    addresses.append((address, address in loopback))
    return addresses and all(ok for _, ok in addresses), addresses


def settings(folder):
    """The "name=value" lines of the folder's aria2.conf."""
    found = {}
    with open(os.path.join(folder, "aria2.conf"), encoding="utf-8") as conf:
        for line in conf:
            line = line.strip()
            if line and not line.startswith("#"):
                name, _, value = line.partition("=")
                found[name.strip()] = value.strip()
    return found


def check_rpc(folder):
    port = free_port()
    engine = Engine(folder, port)
    try:
        version = engine.call("aria2.getVersion")
        if "version" not in version:
            fail("aria2.getVersion answered %r" % version)

        # The page's own kind of call: a file: page has the origin "null", and
        # a text/plain body needs no preflight.
        body = json.dumps({"jsonrpc": "2.0", "id": 1, "method": "aria2.getVersion"}).encode()
        status, headers, answer = engine.request(
            body, {"Origin": "null", "Content-Type": "text/plain;charset=UTF-8"})
        if status != 200 or headers.get("Access-Control-Allow-Origin") != "*":
            fail("POST from origin null: status %d, headers %r" % (status, headers))
        if json.loads(answer)["result"]["version"] != version["version"]:
            fail("POST from origin null answered %r" % answer)

        # A JSON body makes the browser ask first.
        status, headers, _ = engine.request(None, {
            "Origin": "null",
            "Access-Control-Request-Method": "POST",
            "Access-Control-Request-Headers": "content-type"}, method="OPTIONS")
        allowed_methods = headers.get("Access-Control-Allow-Methods", "")
        allowed_headers = headers.get("Access-Control-Allow-Headers", "").lower()
        if (status != 200 or headers.get("Access-Control-Allow-Origin") != "*"
                or "POST" not in allowed_methods or "content-type" not in allowed_headers):
            fail("preflight from origin null: status %d, headers %r" % (status, headers))

        # aria2 only warns about a setting it does not know, and goes on: a
        # misspelt name would pass unnoticed unless looked for.
        if "Unknown option" in engine.log_text():
            fail("aria2c does not know a setting:\n" + engine.log_text())
        taken = engine.call("aria2.getGlobalOption")
        for name, value in settings(folder).items():
            expected = str(port) if name == "rpc-listen-port" else value
            if name in taken and taken[name] != expected:
                fail("%s=%s in the file, but aria2c runs with %r" % (name, value, taken[name]))

        ok, addresses = loopback_only(port)
        if not ok:
            fail("RPC listens beyond loopback: %r" % addresses)
        print("rpc: version %s, CORS for origin null, listening on %r"
              % (version["version"], [a for a, _ in addresses]))
    finally:
        engine.kill()


class SlowFile(http.server.BaseHTTPRequestHandler):
    """Serves `data` slowly, honouring "Range: bytes=N-" and recording each start."""
    data = b""
    starts = []
    pause = 0.02  # seconds per 32 KiB

    def log_message(self, *args):
        pass

    def do_GET(self):
        start = 0
        ranged = self.headers.get("Range", "")
        if ranged.startswith("bytes="):
            first, _, last = ranged[len("bytes="):].partition("-")
            start = int(first)
            end = int(last) + 1 if last else len(self.data)
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end - 1, len(self.data)))
        else:
            end = len(self.data)
            self.send_response(200)
        self.starts.append(start)
        self.send_header("Content-Length", str(end - start))
        self.send_header("Accept-Ranges", "bytes")
        self.end_headers()
        try:
            for offset in range(start, end, 32 * 1024):
                self.wfile.write(self.data[offset:min(offset + 32 * 1024, end)])
                time.sleep(self.pause)
        except (BrokenPipeError, ConnectionResetError):
            pass


def gid_listed_for(engine, url):
    """The gid of the download of `url` that the engine lists, or None."""
    for entry in (engine.call("aria2.tellActive")
                  + engine.call("aria2.tellWaiting", 0, 100)
                  + engine.call("aria2.tellStopped", 0, 100)):
        for file in entry.get("files", []):
            if url in [u["uri"] for u in file.get("uris", [])]:
                return entry["gid"]
    return None


def wait_for(condition, seconds, what):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    fail("timed out waiting for " + what)


def check_resume(folder):
    data = os.urandom(16 * 1024 * 1024)
    SlowFile.data = data
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), SlowFile)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/payload.bin" % server.server_address[1]
    try:
        engine = Engine(folder, free_port())
        try:
            gid = engine.call("aria2.addUri", [url])
            wait_for(lambda: int(engine.call("aria2.tellStatus", gid)["completedLength"]) >= 1 << 20,
                     30, "the first MiB")
            engine.stop()
        finally:
            engine.kill()
        with open(os.path.join(folder, "aria2.session")) as session:
            if url not in session.read():
                fail("the stopped download is not in the saved session")

        restarts_at = len(SlowFile.starts)
        engine = Engine(folder, free_port())
        try:
            gid = gid_listed_for(engine, url)
            if gid is None:
                fail("after the restart the download is not listed")
            wait_for(lambda: engine.call("aria2.tellStatus", gid)["status"] == "complete",
                     60, "the resumed download to finish")
            engine.stop()
        finally:
            engine.kill()
        with open(os.path.join(folder, "Downloads", "payload.bin"), "rb") as result:
            if result.read() != data:
                fail("the finished file differs from the served one")
        resumed = [s for s in SlowFile.starts[restarts_at:] if s > 0]
        if not resumed:
            fail("the restarted engine fetched from the beginning again: starts %r" % SlowFile.starts)
        print("resume: requests started at %r; file complete and equal" % SlowFile.starts)
    finally:
        server.shutdown()
        server.server_close()


def check_crash(folder):
    data = os.urandom(8 * 1024 * 1024)
    SlowFile.data = data
    SlowFile.pause = 0.05  # 640 KiB/s: still downloading when it is killed
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), SlowFile)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/partial.bin" % server.server_address[1]
    kept = "http://127.0.0.1:9/kept.bin"
    options = {"pause": "true", "out": "renamed.bin", "max-download-limit": "123K"}
    try:
        engine = Engine(folder, free_port())
        try:
            engine.call("aria2.addUri", [kept], options)
            gid = engine.call("aria2.addUri", [url])
            wait_for(lambda: int(engine.call("aria2.tellStatus", gid)["completedLength"]) >= 1 << 20,
                     30, "the first MiB")
            time.sleep(6)
        finally:
            engine.kill()

        restarts_at = len(SlowFile.starts)
        engine = Engine(folder, free_port())
        try:
            paused = gid_listed_for(engine, kept)
            if paused is None:
                fail("the task added 6 s before the kill is gone after the restart")
            status = engine.call("aria2.tellStatus", paused, ["status"])["status"]
            got = engine.call("aria2.getOption", paused)
            if status != "paused" or got.get("out") != "renamed.bin" or got.get("max-download-limit") != "125952":
                fail("the task came back as %s with options %r" % (status, got))
            gid = gid_listed_for(engine, url)
            if gid is None:
                fail("the killed download is not listed after the restart")
            wait_for(lambda: engine.call("aria2.tellStatus", gid)["status"] == "complete",
                     90, "the resumed download to finish")
            engine.stop()
        finally:
            engine.kill()
        with open(os.path.join(folder, "Downloads", "partial.bin"), "rb") as result:
            if result.read() != data:
                fail("the resumed file differs from the served one")
        resumed = [s for s in SlowFile.starts[restarts_at:] if s > 0]
        if not resumed:
            fail("the restarted engine did not resume with a Range request: starts %r" % SlowFile.starts)
        print("crash: paused task kept with its options; requests started at %r; file equal" % SlowFile.starts)
    finally:
        server.shutdown()
        server.server_close()


def check_torn(folder):
    engine = Engine(folder, free_port())
    tasks = 0
    try:
        calls = [{"methodName": "aria2.addUri", "params": [["http://127.0.0.1:9/t-%d.bin" % i], {"pause": "true"}]}
                 for i in range(3000)]
        engine.call("system.multicall", calls)
        tasks = 3000
        session_path = os.path.join(folder, "aria2.session")
        wait_for(lambda: os.path.getsize(session_path) > 100000, 30, "the first save")
        # A save that rewrote the file in place could be cut short by a kill;
        # one that writes a new file and renames it over the old cannot. The
        # rename shows as a new inode for the same name.
        before = os.stat(session_path).st_ino
        engine.call("aria2.addUri", ["http://127.0.0.1:9/one-more.bin"], {"pause": "true"})
        tasks += 1
        wait_for(lambda: os.stat(session_path).st_ino != before, 15, "a save through a new file")
    finally:
        engine.kill()
    rounds = 12
    for round in range(rounds):
        engine = Engine(folder, free_port())
        try:
            # Every call changes the session, so the engine rewrites it at each
            # interval; the kill falls at a different moment each round.
            gid = engine.call("aria2.addUri", ["http://127.0.0.1:9/round-%d.bin" % round], {"pause": "true"})
            tasks += 1
            time.sleep(1.0 + (round * 0.37) % 2.5)
            engine.call("aria2.remove", gid)
            tasks -= 1
            time.sleep((round * 0.53) % 1.0)
        finally:
            engine.kill()
        with open(os.path.join(folder, "aria2.session"), encoding="utf-8") as session:
            text = session.read()
        # Whole: it ends with a line end, each task has its address line and its
        # gid line, and none of the tasks saved before is missing. (A task
        # removed just before a kill may come back: its removal was not saved yet.)
        addresses = sum(1 for line in text.split("\n") if line and not line.startswith(" "))
        gids = text.count("\n gid=")
        if not text.endswith("\n") or addresses != gids or gids < tasks:
            fail("after kill %d the session holds %d addresses, %d gids (at least %d expected) and ends %r"
                 % (round, addresses, gids, tasks, text[-40:]))
    print("torn: %d kills during saves of a %d-task session; each left a whole session" % (rounds, tasks))


def main():
    modes = {"rpc": check_rpc, "resume": check_resume, "crash": check_crash, "torn": check_torn}
    if len(sys.argv) != 3 or sys.argv[2] not in modes:
        fail("usage: check_conf.py CONF_DIR rpc|resume|crash|torn")
    conf_dir = sys.argv[1]
    for name in ("aria2.conf", "aria2.session"):
        if not os.path.isfile(os.path.join(conf_dir, name)):
            fail("%s is not shipped" % name)
    with open(os.path.join(conf_dir, "aria2.conf"), encoding="utf-8") as conf:
        for number, line in enumerate(conf, 1):
            if "rpc-secret=" in line and not line.lstrip().startswith("#"):
                fail("line %d writes a secret into the shipped settings" % number)
    folder = tempfile.mkdtemp(prefix="aria2conf-")
    try:
        shutil.copytree(conf_dir, folder, dirs_exist_ok=True)
        modes[sys.argv[2]](folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
