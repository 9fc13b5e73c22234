#!/usr/bin/python3
"""tools/make_pack.py: the bytes it writes, which source it picks, what it refuses."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_PACK = os.environ.get("LK_MAKE_PACK", os.path.join(HERE, "..", "..", "tools", "make_pack.py"))


def run(*args):
    return subprocess.run([sys.executable, MAKE_PACK, *args], capture_output=True)


class MakePackTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.dir = self.folder.name
        self.output = os.path.join(self.dir, "out.pack")

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, content):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(content)
        return path

    def read_output(self):
        with open(self.output, "rb") as f:
            return f.read()

    def test_layout_is_header_table_filler_data(self):
        first = self.write("a", b"<html>")
        second = self.write("b", b"xyz")
        result = run("--output", self.output, "--member", "index.html", first,
                     "--member", "目录\\b.js", second)
        self.assertEqual(result.returncode, 0, result.stderr)
        name2 = "目录\\b.js".encode("gbk")
        table = (b"index.html\0\0" + struct.pack("<i", 6) + b"\0\0"
                 + name2 + b"\0\0" + struct.pack("<i", 3) + b"\0\0")
        data_offset = 16 + len(table) + 32
        expected = (b"wke_res\0" + struct.pack("<ii", data_offset, 2) + table + bytes(32)
                    + b"<html>" + b"xyz")
        self.assertEqual(self.read_output(), expected)

    def test_single_page_has_the_programs_layout(self):
        page = self.write("index.html", b"<!DOCTYPE html>")
        self.assertEqual(run("--output", self.output, "--member", "index.html", page).returncode, 0)
        pack = self.read_output()
        self.assertEqual(struct.unpack_from("<ii", pack, 8), (66, 1))
        self.assertEqual(pack[34:66], bytes(32))
        self.assertEqual(pack[66:], b"<!DOCTYPE html>")

    def test_first_existing_source_wins(self):
        fallback = self.write("placeholder.html", b"placeholder")
        missing = os.path.join(self.dir, "dist", "index.html")
        run("--output", self.output, "--member", "index.html", missing, fallback)
        self.assertTrue(self.read_output().endswith(b"placeholder"))
        os.makedirs(os.path.dirname(missing))
        self.write(os.path.join("dist", "index.html"), b"built page")
        run("--output", self.output, "--member", "index.html", missing, fallback)
        self.assertTrue(self.read_output().endswith(b"built page"))

    def test_unchanged_pack_is_not_rewritten(self):
        page = self.write("p", b"same")
        run("--output", self.output, "--member", "index.html", page)
        os.utime(self.output, (1000, 1000))
        run("--output", self.output, "--member", "index.html", page)
        self.assertEqual(os.stat(self.output).st_mtime, 1000)

    def test_refusals_write_nothing(self):
        page = self.write("p", b"x")
        cases = [
            ("no source exists", ["--member", "index.html", os.path.join(self.dir, "none")]),
            ("name outside code page 936", ["--member", "\u00e9\u0301\U0001F600", page]),
            ("member without a file", ["--member", "index.html"]),
            ("no member", []),
        ]
        for what, args in cases:
            with self.subTest(what):
                result = run("--output", self.output, *args)
                self.assertNotEqual(result.returncode, 0)
                self.assertFalse(os.path.exists(self.output))


if __name__ == "__main__":
    unittest.main()
