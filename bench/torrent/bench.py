#!/usr/bin/python3
"""Times maketorrent.exe against other torrent makers on the same data.

    bench/torrent/run.sh [rounds]        (sets up Wine, then runs this)

Two data sets: one 2 GiB file, and a folder of 5,000 files of 1-64 KiB
(about 160 MB). The page cache is warmed first, every tool makes a v1 torrent
with 256 KiB pieces, and the tools take turns round by round so a busy machine
slows them alike. Reported: best and median seconds, MB/s (10^6 bytes) of the
best run, our speed as a multiple of each tool's, the single-core SHA-1 limit
of `openssl speed -evp sha1`, and maketorrent.exe's peak memory. CPU s is
the least processor time of a run (user + system, for ours with the Wine
server's share): on a machine that others keep busy, wall times swing with the
load while processor time still shows how much work each tool does.

MAKETORRENT_BEFORE=<an earlier maketorrent.exe> times that build too, in the
same rounds, for a change's before-and-after figures. torrent_cancel_latency.exe
(built beside maketorrent.exe) measures how soon a cancelled make returns.

maketorrent.exe runs under wine64, which costs a start-up of its own that a
Windows machine does not pay: "ours, net of Wine start" subtracts the best time
of a run that only starts and stops (a wrong command line).

For the folder, torrent_file_floor.exe (built beside maketorrent.exe) shows
what the file calls alone cost under Wine: every file opened, read and closed,
nothing hashed. Each of those calls is a round trip to the Wine server, which
serves one at a time; no Windows program that reads the files can beat it.
"""
import os
import random
import re
import resource
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WINE = "/usr/lib/wine/wine64"
TRACKER = "http://127.0.0.1:9/announce"
PIECE_INDEX = 4                    # 2^(4 + 4) KiB = 256 KiB
PIECE_LENGTH = 256 * 1024

LIBTORRENT_SNIPPET = r"""
import sys, time, libtorrent as lt
source, piece = sys.argv[1], int(sys.argv[2])
start = time.perf_counter()
storage = lt.file_storage()
lt.add_files(storage, source)
creator = lt.create_torrent(storage, piece, flags=lt.create_torrent.v1_only)
lt.set_piece_hashes(creator, __import__('os').path.dirname(source))
creator.generate()
print(time.perf_counter() - start)
"""


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def make_data(data):
    big = os.path.join(data, "big.bin")
    if not os.path.exists(big) or os.path.getsize(big) != 2 << 30:
        with open(big, "wb") as file:
            for _ in range(2048):
                file.write(os.urandom(1 << 20))
    many = os.path.join(data, "many")
    marker = os.path.join(data, "many.done")
    if not os.path.exists(marker):
        shutil.rmtree(many, ignore_errors=True)
        os.makedirs(many)
        generator = random.Random(5000)
        for i in range(5000):
            with open(os.path.join(many, "file%04d.dat" % i), "wb") as file:
                file.write(generator.randbytes(generator.randint(1024, 64 * 1024)))
        open(marker, "w").close()
    return big, many


def data_size(path):
    if os.path.isfile(path):
        return os.path.getsize(path)
    return sum(os.path.getsize(os.path.join(folder, name)) for folder, _, names in os.walk(path) for name in names)


def warm(path):
    paths = [path] if os.path.isfile(path) else [os.path.join(f, n) for f, _, ns in os.walk(path) for n in sorted(ns)]
    for name in paths:
        with open(name, "rb") as file:
            while file.read(8 << 20):
                pass


def wineserver_cpu():
    """CPU seconds used so far by the Wine server of our prefix: it does part of our work (opening files)."""
    prefix = os.environ.get("WINEPREFIX", "").encode()
    total = 0.0
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if "wineserver" not in os.readlink("/proc/%s/exe" % pid):
                continue
            if b"WINEPREFIX=" + prefix + b"\0" not in open("/proc/%s/environ" % pid, "rb").read() + b"\0":
                continue
            fields = open("/proc/%s/stat" % pid).read().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        except OSError:
            pass
    return total


cpu_times = []


def timed(command):
    """Runs the command; returns wall seconds and the result, and records its CPU seconds in cpu_times."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    server_before = wineserver_cpu() if command[0] == WINE else 0.0
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    server = wineserver_cpu() - server_before if command[0] == WINE else 0.0
    cpu_times.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime + server)
    return elapsed, result


def tools(maker, source, out):
    kind = "1" if os.path.isdir(source) else "2"
    torrent = os.path.join(out, "t.torrent")

    def clean():
        for name in os.listdir(out):
            os.remove(os.path.join(out, name))

    def ours_with(program):
        def run():
            clean()
            # Standard error is a pipe: the progress line is on, as in a console.
            elapsed, result = timed([WINE, program, kind, windows_path(source), TRACKER, windows_path(out),
                                     str(PIECE_INDEX)])
            assert result.returncode == 0, result.stdout + result.stderr
            return elapsed
        return run

    ours = ours_with(maker)

    def mktorrent(threads):
        def run():
            clean()
            elapsed, result = timed(["mktorrent", "-t", str(threads), "-l", "18", "-a", TRACKER, "-o", torrent, source])
            assert result.returncode == 0, result.stderr
            return elapsed
        return run

    def transmission():
        clean()
        elapsed, result = timed(["transmission-create", "-s", "256", "-t", TRACKER, "-o", torrent, source])
        assert result.returncode == 0, result.stderr
        return elapsed

    def libtorrent():
        clean()
        elapsed, result = timed(["/usr/bin/python3", "-c", LIBTORRENT_SNIPPET, source, str(PIECE_LENGTH)])
        assert result.returncode == 0, result.stderr
        return float(result.stdout.decode().strip())  # hashing only, without the interpreter's start

    listed = [("ours (maketorrent.exe)", ours)]
    before = os.environ.get("MAKETORRENT_BEFORE")
    if before:
        listed.append(("ours before (MAKETORRENT_BEFORE)", ours_with(before)))
    return listed + [("mktorrent -t 1", mktorrent(1)), ("mktorrent -t 2", mktorrent(2)),
                     ("transmission-create", transmission), ("libtorrent v1 (in process)", libtorrent)]


def wine_start(maker):
    return timed([WINE, maker])[0]


def file_calls_floor(maker, folder):
    """Best of three runs of the file-call probe: (files, seconds, us a file, us a bare server round trip)."""
    probe = os.path.join(os.path.dirname(maker), "torrent_file_floor.exe")
    if not os.path.exists(probe):
        return None
    runs = []
    for _ in range(3):
        result = subprocess.run([WINE, probe, windows_path(folder)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if result.returncode == 0:
            fields = result.stdout.decode().split()
            runs.append((int(fields[0]), float(fields[1]), float(fields[2]), float(fields[3])))
    return min(runs, key=lambda run: run[1]) if runs else None


def peak_memory_kib(command):
    """Largest resident set of the command's processes, measured by a fresh interpreter that only runs it."""
    probe = ("import resource, subprocess, sys; subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, "
             "stderr=subprocess.DEVNULL); print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    result = subprocess.run([sys.executable, "-c", probe] + command, stdout=subprocess.PIPE)
    return int(result.stdout.decode().strip())


def openssl_sha1():
    output = subprocess.run(["openssl", "speed", "-evp", "sha1", "-bytes", str(PIECE_LENGTH), "-seconds", "3"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode()
    kilobytes = float(re.search(r"^sha1\s+([\d.]+)k", output, re.M).group(1))
    return kilobytes * 1000 / 1e6


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    maker = os.environ.get("MAKETORRENT", os.path.join(ROOT, "out", "x86_64", "maketorrent.exe"))
    work = os.environ.get("BENCH_DIR", os.path.join(ROOT, "out", "bench-torrent"))
    data, out = os.path.join(work, "data"), os.path.join(work, "save")
    os.makedirs(data, exist_ok=True)
    os.makedirs(out, exist_ok=True)
    big, many = make_data(data)
    print("machine: %d cores, load average %.1f; %s" % (os.cpu_count(), os.getloadavg()[0], maker))

    limit = openssl_sha1()
    print("openssl speed -evp sha1 (one core, 256 KiB blocks): %.0f MB/s\n" % limit)

    starts = [wine_start(maker) for _ in range(5)]
    start_cost = min(starts)

    for label, source in (("one 2 GiB file", big), ("5,000 files of 1-64 KiB", many)):
        size = data_size(source)
        warm(source)
        runs = {name: [] for name, _ in tools(maker, source, out)}
        cpus = {name: [] for name in runs}
        for _ in range(rounds):
            for name, run in tools(maker, source, out):
                runs[name].append(run())
                cpus[name].append(cpu_times[-1])
        ours_best = min(runs["ours (maketorrent.exe)"])
        ours_net = max(ours_best - start_cost, 1e-6)
        print("%s, %.1f MB, %d rounds" % (label, size / 1e6, rounds))
        ours_cpu = min(cpus["ours (maketorrent.exe)"])
        print("  %-28s %8s %8s %9s %10s %14s %8s %9s" % ("tool", "best s", "median s", "MB/s", "ours/tool",
                                                         "ours net/tool", "CPU s", "CPU/ours"))
        for name, times in runs.items():
            best = min(times)
            print("  %-28s %8.3f %8.3f %9.0f %10.2f %14.2f %8.3f %9.2f" % (
                name, best, statistics.median(times), size / best / 1e6, best / ours_best, best / ours_net,
                min(cpus[name]), min(cpus[name]) / ours_cpu))
        print("  %-28s %8.3f %8s %9.0f   (best run less a bare Wine start of %.3f s)" % (
            "ours, net of Wine start", ours_net, "", size / ours_net / 1e6, start_cost))
        print("  ours vs SHA-1 limit of one core: %.2f (net %.2f)" % (size / ours_best / 1e6 / limit,
                                                                       size / ours_net / 1e6 / limit))
        if os.path.isdir(source):
            floor = file_calls_floor(maker, source)
            if floor:
                print("  Wine floor: opening, reading and closing the %d files, nothing else: %.3f s (%.0f us a file;"
                      " a bare Wine server round trip %.0f us)" % floor)
        kind = "1" if os.path.isdir(source) else "2"
        peak = peak_memory_kib([WINE, maker, kind, windows_path(source), TRACKER, windows_path(out), str(PIECE_INDEX)])
        bare = peak_memory_kib([WINE, maker])
        digests = (size // PIECE_LENGTH + 1) * 20 / 1024
        print("  peak memory: %.1f MiB (a bare start: %.1f MiB; digests %.2f MiB)\n" % (
            peak / 1024, bare / 1024, digests / 1024))

    probe = os.path.join(os.path.dirname(maker), "torrent_cancel_latency.exe")
    if os.path.exists(probe):
        result = subprocess.run([WINE, probe, windows_path(big), windows_path(out), "10", "256"],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        lines = result.stdout.decode("utf-8", "replace").strip().splitlines()
        print("cancel of a make of the 2 GiB file after 256 MiB: " + (lines[-1] if lines else "no output"))


if __name__ == "__main__":
    main()
