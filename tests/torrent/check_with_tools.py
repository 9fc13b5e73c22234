#!/usr/bin/python3
"""Reads torrents made by maketorrent.exe with tools that share no code with it.

    check_with_tools.py MAKETORRENT_EXE WORK_DIR

transmission-show must list the same files and sizes, libtorrent must load the
torrent, and both aria2c and libtorrent must find every piece of the source
data valid and catch a flipped byte. For a single file the info-hash must equal
the one libtorrent computes itself. Runs maketorrent.exe under wine64 (inside
scripts/with-test-env.sh's environment). Debian's /usr/bin/python3 is the one
with libtorrent.
"""
import hashlib
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time

import libtorrent as lt

WINE = "/usr/lib/wine/wine64"
TRACKERS = "http://127.0.0.1:9/announce;http://127.0.0.1:9/second"
failures = []


def check(name, ok, detail=""):
    print(("PASS " if ok else "FAIL ") + name + ("" if ok else ": " + detail), flush=True)
    if not ok:
        failures.append(name)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def make(maker, kind, source, save, index, source_suffix=""):
    command = [WINE, maker, str(kind), windows_path(source) + source_suffix, TRACKERS, windows_path(save), str(index)]
    result = subprocess.run(command, capture_output=True, timeout=600)
    return result.returncode, result.stdout.decode("utf-8", "replace").strip()


def write(path, size, seed):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as file:
        file.write(random.Random(seed).randbytes(size))


def transmission_size(size):
    """transmission-show's size text: kB/MB/GB/TB of 1000, two decimals below 100, else one."""
    units = [("kB", 1000), ("MB", 1000**2), ("GB", 1000**3), ("TB", 1000**4)]
    unit, value = units[0]
    for candidate in units[1:]:
        if size >= candidate[1]:
            unit, value = candidate
    number = size / value
    return "%.*f %s" % (2 if number < 100 else 1, number, unit)


def transmission_files(torrent):
    output = subprocess.run(["transmission-show", torrent], capture_output=True, timeout=60).stdout.decode("utf-8", "replace")
    section = output.split("\nFILES\n", 1)[1] if "\nFILES\n" in output else ""
    return sorted(line.strip() for line in section.splitlines() if line.strip())


def aria2_check(torrent, folder):
    command = ["aria2c", "--check-integrity=true", "--hash-check-only=true", "--enable-dht=false",
               "--enable-dht6=false", "--bt-enable-lpd=false", "--enable-peer-exchange=false",
               "--console-log-level=error", "--summary-interval=0", "--quiet=true", "-d", folder, torrent]
    return subprocess.run(command, capture_output=True, timeout=300).returncode


def libtorrent_pieces(torrent, save_path):
    """Adds the torrent on loopback in upload mode and returns each piece's validity after the check."""
    session = lt.session({"listen_interfaces": "127.0.0.1:0", "enable_dht": False, "enable_lsd": False,
                          "enable_upnp": False, "enable_natpmp": False})
    params = lt.add_torrent_params()
    params.ti = lt.torrent_info(torrent)
    params.save_path = save_path
    params.flags = (params.flags | lt.torrent_flags.upload_mode) & ~lt.torrent_flags.paused & ~lt.torrent_flags.auto_managed
    handle = session.add_torrent(params)
    checking = (lt.torrent_status.checking_files, lt.torrent_status.checking_resume_data)
    deadline = time.time() + 300
    status = handle.status()
    while time.time() < deadline:
        status = handle.status()
        if status.state not in checking and status.has_metadata and status.state != lt.torrent_status.states.checking_files:
            if status.state in (lt.torrent_status.seeding, lt.torrent_status.finished, lt.torrent_status.downloading):
                break
        time.sleep(0.05)
    pieces = list(status.pieces)
    session.remove_torrent(handle)
    return pieces


def flipped_copy(source_root, relative_file, offset, target_root):
    """A copy of the data with one byte of one file flipped."""
    if os.path.exists(target_root):
        shutil.rmtree(target_root)
    if os.path.isdir(source_root):
        shutil.copytree(source_root, target_root)
        path = os.path.join(target_root, relative_file)
    else:
        os.makedirs(os.path.dirname(target_root), exist_ok=True)
        shutil.copy(source_root, target_root)
        path = target_root
    with open(path, "r+b") as file:
        file.seek(offset)
        byte = file.read(1)
        file.seek(offset)
        file.write(bytes([byte[0] ^ 0xFF]))


def check_pieces(label, torrent, data_root, flip_file, flip_offset, scratch):
    """aria2c and libtorrent find every piece valid, and exactly the flipped one invalid."""
    info = lt.torrent_info(torrent)
    parent = os.path.dirname(data_root)
    check(label + ": aria2c finds every piece valid", aria2_check(torrent, parent) == 0)
    pieces = libtorrent_pieces(torrent, parent)
    check(label + ": libtorrent finds every piece valid", len(pieces) == info.num_pieces() and all(pieces),
          "%d of %d valid" % (sum(pieces), info.num_pieces()))

    files = info.files()
    stream_offset = flip_offset
    for i in range(files.num_files()):
        if files.file_path(i) == os.path.join(info.name(), flip_file) or (files.num_files() == 1):
            stream_offset += files.file_offset(i)
            break
    bad_piece = stream_offset // info.piece_length()

    flipped_root = os.path.join(scratch, "flipped", os.path.basename(data_root))
    flipped_copy(data_root, flip_file, flip_offset, flipped_root)
    check(label + ": aria2c catches a flipped byte", aria2_check(torrent, os.path.dirname(flipped_root)) != 0)
    pieces = libtorrent_pieces(torrent, os.path.dirname(flipped_root))
    invalid = [i for i, ok in enumerate(pieces) if not ok]
    check(label + ": libtorrent catches the flipped byte's piece", invalid == [bad_piece],
          "invalid pieces %s, expected [%d]" % (invalid, bad_piece))
    shutil.rmtree(os.path.join(scratch, "flipped"))


def main():
    maker, work = sys.argv[1], os.path.abspath(sys.argv[2])
    if os.path.exists(work):
        shutil.rmtree(work)
    data, save, scratch = os.path.join(work, "data"), os.path.join(work, "save"), os.path.join(work, "scratch")
    for folder in (data, save, scratch):
        os.makedirs(folder)

    # A folder with Chinese file and folder names, sub-folders, empty and hidden files.
    # 運 and 錦 end in the byte 0x5C ("\") in code page 936.
    root = os.path.join(data, "数据集")
    tree = {
        "说明.txt": 40000,
        "中文目录/图片.jpg": 100000,
        "中文目录/空文件.txt": 0,
        ".隐藏文件": 1234,
        "sub/deeper/z.bin": 70000,
        "sub/a.bin": 32768,
        "sub/empty": 0,
        "運動/錦.txt": 5000,
        "Mixed Case/File.TXT": 100,
    }
    for seed, (relative, size) in enumerate(sorted(tree.items())):
        write(os.path.join(root, relative), size, seed)
    os.makedirs(os.path.join(root, "only empty folders", "inside"))

    # The source path ends in "\" as a folder browser may give it.
    code, message = make(maker, 1, root, save, 1, source_suffix="\\")
    torrent = os.path.join(save, "数据集.torrent")
    check("folder: maketorrent reports success", code == 0 and message.startswith("0 "), "%d %s" % (code, message))
    check("folder: torrent written under the folder's name", os.path.isfile(torrent), str(os.listdir(save)))
    if not os.path.isfile(torrent):
        return

    raw = open(torrent, "rb").read()
    check("folder: names are code page 936 bytes", "数据集".encode("gbk") in raw and "图片.jpg".encode("gbk") in raw
          and b"8:encoding3:GBK" in raw)

    expected = sorted("数据集/%s (%s)" % (relative, transmission_size(size)) for relative, size in tree.items())
    listed = transmission_files(torrent)
    check("folder: transmission-show lists the same files and sizes", listed == expected,
          "\n  got      %s\n  expected %s" % (listed, expected))

    info = lt.torrent_info(torrent)
    files = info.files()
    loaded = {files.file_path(i): files.file_size(i) for i in range(files.num_files())}
    wanted = {os.path.join("数据集", relative): size for relative, size in tree.items()}
    check("folder: libtorrent loads the same files and sizes", loaded == wanted and info.name() == "数据集",
          "%s %s" % (info.name(), loaded))
    check("folder: piece length 32 KiB", info.piece_length() == 32768)

    check_pieces("folder", torrent, root, "说明.txt", 12345, scratch)

    # A single file with an ASCII name: the info-hash equals libtorrent's own for the same file.
    single = os.path.join(data, "single.bin")
    write(single, 300001, 99)
    for index in (1, 4, 7):
        code, message = make(maker, 2, single, save, index)
        torrent = os.path.join(save, "single.torrent")
        check("single file, index %d: made" % index, code == 0, "%d %s" % (code, message))
        storage = lt.file_storage()
        storage.add_file("single.bin", 300001)
        creator = lt.create_torrent(storage, 2 ** (index + 4) * 1024, flags=lt.create_torrent.v1_only)
        lt.set_piece_hashes(creator, data)
        reference = hashlib.sha1(lt.bencode(creator.generate()[b"info"])).hexdigest()
        ours = str(lt.torrent_info(torrent).info_hash())
        check("single file, index %d: info-hash equals libtorrent's" % index, ours == reference,
              "ours %s, libtorrent %s" % (ours, reference))
    check_pieces("single file", torrent, single, "", 299999, scratch)

    # A single file with a Chinese name and 2 MiB pieces: one piece, shorter than the piece length.
    chinese = os.path.join(data, "单个文件.dat")
    write(chinese, 50000, 7)
    code, message = make(maker, 2, chinese, save, 7)
    torrent = os.path.join(save, "单个文件.torrent")
    check("Chinese single file: made", code == 0 and os.path.isfile(torrent), "%d %s" % (code, message))
    if os.path.isfile(torrent):
        listed = transmission_files(torrent)
        check("Chinese single file: transmission-show shows the true name", listed == ["单个文件.dat (50.00 kB)"],
              str(listed))
        check_pieces("Chinese single file", torrent, chinese, "", 0, scratch)

    # Failures are reported by status and exit code, and write nothing.
    before = sorted(os.listdir(save))
    for label, args, wanted_code in [
        ("empty tracker list", ["1", windows_path(root), "", windows_path(save), "1"], 1),
        ("folder holding only empty folders", ["1", windows_path(os.path.join(root, "only empty folders")), TRACKERS,
                                               windows_path(save), "1"], 2),
        ("missing save folder", ["2", windows_path(single), TRACKERS, windows_path(os.path.join(work, "nowhere")), "1"], 3),
        ("wrong command line", ["1"], 64),
    ]:
        result = subprocess.run([WINE, maker] + args, capture_output=True, timeout=120)
        check("exit code for %s" % label, result.returncode == wanted_code, "got %d" % result.returncode)
    check("failures write nothing", sorted(os.listdir(save)) == before, str(os.listdir(save)))

    check_deep_tree(maker, data, save, scratch)
    check_ctrl_c(maker, data, work)


def check_deep_tree(maker, data, save, scratch):
    """A tree whose deepest file lies more than 300 characters below the drive: made, and verified by aria2c."""
    root = os.path.join(data, "深目录")
    deepest = root
    level = 0
    while len(windows_path(deepest)) < 300:
        deepest = os.path.join(deepest, "第%d层-abcdefghijklmnopqrstuvwxyz" % level)
        level += 1
    write(os.path.join(root, "top.bin"), 70000, 1)
    write(os.path.join(deepest, "bottom.bin"), 90000, 2)
    deep_file = windows_path(os.path.join(deepest, "bottom.bin"))
    code, message = make(maker, 1, root, save, 1)
    torrent = os.path.join(save, "深目录.torrent")
    check("deep tree (%d characters): made" % len(deep_file), code == 0 and os.path.isfile(torrent),
          "%d %s" % (code, message))
    if not os.path.isfile(torrent):
        return
    info = lt.torrent_info(torrent)
    paths = sorted(info.files().file_path(i) for i in range(info.files().num_files()))
    wanted = sorted([os.path.join("深目录", "top.bin"), os.path.relpath(os.path.join(deepest, "bottom.bin"), data)])
    check("deep tree: both files listed with their full paths", paths == wanted, str(paths))
    check("deep tree: aria2c finds every piece valid", aria2_check(torrent, data) == 0)


def check_ctrl_c(maker, data, work):
    """Ctrl+C (SIGINT, which Wine hands to the console handler) during a make of a large sparse file."""
    save = os.path.join(work, "save-ctrl-c")
    os.makedirs(save)
    big = os.path.join(data, "sparse.bin")
    with open(big, "wb") as file:
        file.truncate(16 << 30)
    command = [WINE, maker, "2", windows_path(big), TRACKERS, windows_path(save), "1"]
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    # Wait for the progress line to appear on standard error (a pipe here).
    seen = b""
    deadline = time.time() + 120
    while time.time() < deadline and b"%" not in seen:
        chunk = os.read(process.stderr.fileno(), 4096)
        if not chunk:
            break
        seen += chunk
    check("progress shows on standard error when it is a pipe", b"%" in seen, repr(seen[:200]))
    sent = time.monotonic()
    process.send_signal(signal.SIGINT)
    try:
        out, err = process.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        process.kill()
        out, err = process.communicate()
    elapsed = time.monotonic() - sent
    seen += err
    print("INFO Ctrl+C to exit: %.0f ms (the process's own exit under Wine included)" % (elapsed * 1000))
    check("Ctrl+C: exit code 5", process.returncode == 5, "got %s, stdout %r" % (process.returncode, out[:200]))
    check("Ctrl+C: the cancel message", out.decode("utf-8", "replace").startswith("-5 已取消制作种子。"), repr(out[:200]))
    check("Ctrl+C: nothing written, no temporary file", os.listdir(save) == [], str(os.listdir(save)))
    check("the progress line ends in a newline", seen.endswith(b"\n") and b"\r" in seen, repr(seen[-200:]))
    os.remove(big)


if __name__ == "__main__":
    main()
    print("%d checks failed" % len(failures) if failures else "all checks passed")
    sys.exit(1 if failures else 0)
