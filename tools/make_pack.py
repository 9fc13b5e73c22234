#!/usr/bin/python3
"""Writes a "wke_res" resource pack.

    make_pack.py --output OUT --member NAME FILE [FILE ...] [--member ...]

Each --member adds one member named NAME (stored in code page 936) holding
the bytes of the first FILE that exists, so a built page can take the place
of a placeholder without a reconfigure. Members keep the order given.

Layout (all integers 32-bit little-endian):
    "wke_res\\0", data offset, member count,
    per member: name, zero byte, reserved byte, size, two reserved bytes,
    32 zero bytes of filler, then the members' bytes back to back.

OUT is rewritten only when its bytes change, so a build that depends on it
does not redo work for an unchanged pack.
"""

import argparse
import os
import struct
import sys

MAGIC = b"wke_res\0"
FILLER = bytes(32)
MAX_MEMBERS = 0xFFFF
MAX_PACK_SIZE = 0x7FFFFFFF


def build_pack(members):
    """members: list of (name bytes, data bytes) -> the pack's bytes."""
    if not 1 <= len(members) <= MAX_MEMBERS:
        raise ValueError("a pack holds 1 to %d members" % MAX_MEMBERS)
    table = bytearray()
    for name, data in members:
        if b"\0" in name:
            raise ValueError("a member name cannot hold a zero byte")
        table += name + b"\0" + b"\0" + struct.pack("<i", len(data)) + b"\0\0"
    data_offset = 16 + len(table) + len(FILLER)
    pack = bytearray(MAGIC + struct.pack("<ii", data_offset, len(members)))
    pack += table + FILLER
    for _, data in members:
        pack += data
    if len(pack) > MAX_PACK_SIZE:
        raise ValueError("the pack would exceed 2 GiB")
    return bytes(pack)


def first_existing(paths):
    for path in paths:
        if os.path.isfile(path):
            return path
    return None


def write_if_changed(path, content):
    try:
        with open(path, "rb") as existing:
            if existing.read() == content:
                return False
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    temporary = path + ".tmp"
    with open(temporary, "wb") as out:
        out.write(content)
    os.replace(temporary, path)
    return True


def main(argv):
    parser = argparse.ArgumentParser(description="Write a wke_res resource pack.")
    parser.add_argument("--output", required=True, help="the pack file to write")
    parser.add_argument("--member", nargs="+", action="append", required=True,
                        metavar=("NAME", "FILE"),
                        help="member NAME from the first FILE that exists")
    args = parser.parse_args(argv)

    members = []
    for spec in args.member:
        if len(spec) < 2:
            parser.error("--member needs a name and at least one file")
        name, candidates = spec[0], spec[1:]
        source = first_existing(candidates)
        if source is None:
            parser.error("member %s: none of %s exists" % (name, ", ".join(candidates)))
        try:
            encoded = name.encode("gbk")
        except UnicodeEncodeError:
            parser.error("member name %r cannot be written in code page 936" % name)
        with open(source, "rb") as f:
            members.append((encoded, f.read()))

    try:
        pack = build_pack(members)
    except ValueError as error:
        parser.error(str(error))
    write_if_changed(args.output, pack)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
