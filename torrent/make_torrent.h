// Makes a BitTorrent metainfo file (BEP 3, with BEP 12's "announce-list").
//
// How a torrent is made: walk the source folder (or measure the single file),
// build the metainfo as a tree of bencode values, hash the pieces into it,
// encode the tree and write it as <save folder>\<source base name>.torrent.
// All texts are code page 936 and go into the metainfo byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/text_convert.h"
#include "torrent/make_observer.h"

enum MakeTorrentStatus {
  kTorrentMade = 0,
  kTorrentArgumentError = -1,
  kTorrentEncodingError = -2,
  kTorrentWriteError = -3,
  kTorrentHashingError = -4,
  // The caller cancelled the make through its observer; nothing was written.
  kTorrentCancelled = -5,
};

enum TorrentSourceKind {
  kSourceFolder = 1,
  kSourceFile = 2,
};

// sourceKind: 1 = folder, 2 = single file. trackerText: announce addresses
// separated by ";". pieceSizeIndex 1..7 gives pieces of 2^(index + 4) KiB.
// Returns one of the statuses above once the file is written (or not): the
// file is written whole or not at all, and no temporary file is left behind.
int makeTorrent(int sourceKind, const AnsiText& sourcePath, const AnsiText& trackerText, const AnsiText& saveFolder,
                int pieceSizeIndex, const AnsiText& comment);

// What a successful make leaves for its caller.
struct MadeTorrent {
  std::wstring source;  // the source's full path, as it was read
  std::wstring path;    // the .torrent file's full path
  ByteArray bytes;      // what was written there
  AnsiText name;        // the metainfo's "name", which may differ from the source's own
  // A folder's files below the folder, in the metainfo's order, "\" between
  // components; empty for a single file.
  std::vector<std::wstring> files;
};

// The same make, reporting its progress to `observer` and stopping with
// kTorrentCancelled once its `cancel` is set; both pointers may be null.
// `made` is filled only when the status is kTorrentMade.
int makeTorrent(int sourceKind, const AnsiText& sourcePath, const AnsiText& trackerText, const AnsiText& saveFolder,
                int pieceSizeIndex, const AnsiText& comment, MakeObserver* observer, MadeTorrent* made);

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

// The torrent window's message for a status (code page 936); empty for an
// unknown status.
AnsiText makeTorrentMessage(int status);
