// Makes a BitTorrent metainfo file (BEP 3, with BEP 12's "announce-list").
//
// How a torrent is made: walk the source folder (or measure the single file),
// build the metainfo as a tree of bencode values, hash the pieces into it,
// encode the tree and write it as <save folder>\<source base name>.torrent.
// All texts are code page 936 and go into the metainfo byte for byte.
#pragma once

#include <cstdint>
#include <vector>

#include "base/text_convert.h"

enum MakeTorrentStatus {
  kTorrentMade = 0,
  kTorrentArgumentError = -1,
  kTorrentEncodingError = -2,
  kTorrentWriteError = -3,
  kTorrentHashingError = -4,
};

enum TorrentSourceKind {
  kSourceFolder = 1,
  kSourceFile = 2,
};

// sourceKind: 1 = folder, 2 = single file. trackerText: announce addresses
// separated by ";". pieceSizeIndex 1..7 gives pieces of 2^(index + 4) KiB.
// Returns one of the statuses above once the file is written (or not).
int makeTorrent(int sourceKind, const AnsiText& sourcePath, const AnsiText& trackerText, const AnsiText& saveFolder,
                int pieceSizeIndex, const AnsiText& comment);

// Piece length in bytes for a piece-size index 1..7, 0 for any other index.
int32_t pieceLengthForIndex(int pieceSizeIndex);

// The last component of `path` (after its last "\") cut at its first ".":
// the base name, and what follows that "." as the extension. A "\" that is
// the second byte of a double-byte character does not separate components.
void splitFileName(const AnsiText& path, AnsiText& baseName, AnsiText& extension);
// The text after the path's last "\" (all of it when there is none).
AnsiText lastComponent(const AnsiText& path);
// True when the path's last character is a "\" (not the second byte of a
// double-byte character).
bool endsWithSeparator(const AnsiText& path);

// The items between separators: n separators give n + 1 items, empty items
// included, nothing trimmed.
std::vector<AnsiText> splitText(const AnsiText& text, char separator);

// The torrent window's message for a status (code page 936); empty for an
// unknown status.
AnsiText makeTorrentMessage(int status);
