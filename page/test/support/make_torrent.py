"""Makes a v1 .torrent of a folder with a web seed, for the page's browser tests.

usage: make_torrent.py FOLDER OUT.torrent WEBSEED_URL COMMENT PIECE_SIZE [TRACKER_URL]
"""
import os
import sys

import libtorrent as lt


def main():
    folder, out, webseed, comment, piece = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
    fs = lt.file_storage()
    lt.add_files(fs, folder)
    # aria2 reads v1 metadata only; no pad files so file indexes are the plain list.
    flags = getattr(lt.create_torrent, 'v1_only', 0)
    t = lt.create_torrent(fs, piece, flags=flags)
    t.add_url_seed(webseed)
    if len(sys.argv) > 6:
        t.add_tracker(sys.argv[6])
    t.set_comment(comment)
    t.set_creator('larkspan page tests')
    lt.set_piece_hashes(t, os.path.dirname(os.path.abspath(folder)))
    with open(out, 'wb') as f:
        f.write(lt.bencode(t.generate()))


if __name__ == '__main__':
    main()
