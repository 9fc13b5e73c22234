// How many pieces, and how large a .torrent, a piece size gives for a
// source; and the piece size to advise when that is too much.
//
// Every piece costs 20 bytes of digest in the .torrent. Clients handle large
// metainfo badly, and one fetched by magnet link (BEP 9) is refused above a
// few MB, so a make that passes either limit below is questioned first.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/text_convert.h"

constexpr int64_t kAdvisedMaxPieces = 100000;
constexpr int64_t kAdvisedMaxTorrentBytes = 4 << 20;

// What a make would read: the bytes to hash, and the bencoded size of
// everything in the .torrent except the piece digests (file list, names).
struct SourceMeasure {
  int64_t totalBytes = 0;
  int64_t fileCount = 0;
  int64_t metadataBytes = 0;
};

// Measures a source as makeTorrent would read it; false when it cannot be
// read (or `cancel` was set), as makeTorrent would then fail too.
bool measureSource(int sourceKind, const AnsiText& sourcePath, SourceMeasure& measure,
                   const std::atomic<bool>* cancel = nullptr);

// ceil(total / piece length).
int64_t pieceCountFor(int64_t totalBytes, int32_t pieceLength);
// The .torrent's approximate size: the metadata, the trackers and comment
// (`otherBytes`) and 20 bytes per piece.
int64_t torrentBytesFor(const SourceMeasure& measure, int32_t pieceLength, int64_t otherBytes);
bool withinAdvisedLimits(const SourceMeasure& measure, int32_t pieceLength, int64_t otherBytes);
// The smallest piece-size index (1..7) within both limits; 7 when none is.
int advisedPieceSizeIndex(const SourceMeasure& measure, int64_t otherBytes);
