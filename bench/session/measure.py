#!/usr/bin/env python3
"""What it costs aria2c to keep its session file current.

Starts Debian's aria2c with the shipped conf's session settings (a short
save-session-interval) on a free port, loads it with 2,001 paused tasks, then
counts for one minute how often it rewrote aria2.session (its log says
"Serialized session" per write and "No change since last serialization" per
skipped one) and how much CPU time it used. Then the same with 20 active
downloads served slowly on loopback. Usage:

    measure.py [interval-seconds] [minutes]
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
import urllib.request

INTERVAL = int(sys.argv[1]) if len(sys.argv) > 1 else 2
MINUTES = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Slow(http.server.BaseHTTPRequestHandler):
    """Serves 50 MB per path at about 20 KB/s, so a download stays active."""

    def log_message(self, *args):
        pass

    def do_GET(self):
        size = 50 * 1024 * 1024
        self.send_response(200)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        try:
            while True:
                self.wfile.write(b"x" * 2048)
                time.sleep(0.1)
        except OSError:
            pass


def rpc(port, method, params):
    body = json.dumps({"jsonrpc": "2.0", "id": "m", "method": method, "params": params}).encode()
    with urllib.request.urlopen(urllib.request.Request(f"http://127.0.0.1:{port}/jsonrpc", body), timeout=30) as r:
        return json.load(r)["result"]


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure(folder, port, label):
    log = os.path.join(folder, "aria2c.log")
    open(log, "w").close()
    start_cpu = cpu_seconds(ENGINE.pid)
    time.sleep(60 * MINUTES)
    cpu = cpu_seconds(ENGINE.pid) - start_cpu
    text = open(log, encoding="utf-8", errors="replace").read()
    writes = text.count("Serialized session")
    skipped = text.count("No change since last serialization")
    size = os.path.getsize(os.path.join(folder, "aria2.session"))
    print(f"{label}: {writes / MINUTES:.1f} session writes/min, {skipped / MINUTES:.1f} skipped checks/min, "
          f"CPU {cpu / MINUTES:.2f} s/min, session {size} bytes")


folder = tempfile.mkdtemp(prefix="session-bench-")
port = free_port()
open(os.path.join(folder, "aria2.session"), "w").close()
ENGINE = subprocess.Popen(
    ["/usr/bin/aria2c", "--no-conf=true", "--enable-rpc", f"--rpc-listen-port={port}", "--input-file=aria2.session",
     "--save-session=aria2.session", f"--save-session-interval={INTERVAL}", "--log=aria2c.log", "--log-level=info",
     "--max-concurrent-downloads=20", "-d", "Downloads", "--file-allocation=none"],
    cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    for _ in range(100):
        try:
            rpc(port, "aria2.getVersion", [])
            break
        except OSError:
            time.sleep(0.1)
    calls = [{"methodName": "aria2.addUri", "params": [[f"http://127.0.0.1:9/idle-{i}.bin"], {"pause": "true"}]}
             for i in range(2001)]
    rpc(port, "system.multicall", [calls])
    time.sleep(INTERVAL + 2)  # the one write for the new tasks
    measure(folder, port, f"interval {INTERVAL} s, 2,001 idle tasks")

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Slow)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    web = server.server_address[1]
    calls = [{"methodName": "aria2.addUri", "params": [[f"http://127.0.0.1:{web}/active-{i}.bin"], {}]}
             for i in range(20)]
    rpc(port, "system.multicall", [calls])
    time.sleep(INTERVAL + 2)
    active = len(rpc(port, "aria2.tellActive", [["gid"]]))
    measure(folder, port, f"interval {INTERVAL} s, 2,001 idle + {active} active tasks")
finally:
    ENGINE.terminate()
    ENGINE.wait()
    shutil.rmtree(folder, ignore_errors=True)
