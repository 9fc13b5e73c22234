/*
 * Estimates, before any hashing, how many pieces and how large a .torrent a piece length would
 * give, and picks the piece-size index to advise. measureSource resolves the path, then stats one
 * file or walks a folder. It sums the bytes to hash and the bencoded size of the name and file
 * list into a SourceMeasure. torrentBytesFor adds the digests and remaining keys to that, and
 * advisedPieceSizeIndex tries indices in order through withinAdvisedLimits.
 */
#include "torrent/piece_advice.h"

#include <windows.h>

#include <string>
#include <vector>

#include "torrent/folder_walk.h"
#include "torrent/make_torrent.h"

namespace {

// The bencoded size of a string of `length` bytes: "<length>:<bytes>".
int64_t encodedString(int64_t length) { return static_cast<int64_t>(std::to_string(length).size()) + 1 + length; }

// The bencoded size of an integer: "i<digits>e".
int64_t encodedInteger(int64_t value) { return static_cast<int64_t>(std::to_string(value).size()) + 2; }

// True only when every UTF-16 unit is below 0x80; surrogate halves lie far above that, so a
// character outside the BMP counts as non-ASCII.
bool isPlainAscii(const std::wstring& text) {
  for (wchar_t unit : text) {
    if (unit >= 0x80) return false;
  }
  return true;
}

// The root keys every torrent carries besides trackers and comment, and the
// info keys besides the file list: a fixed allowance.
constexpr int64_t kFixedBytes = 70;

}  // namespace

bool measureSource(int sourceKind, const AnsiText& sourcePath, SourceMeasure& measure,
                   const std::atomic<bool>* cancel) {
  measure = SourceMeasure();
  if (sourcePath.empty()) return false;
  std::wstring wide = wideChars(toWide(sourcePath));
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return false;
  std::wstring full(size, L'\0');
  DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return false;
  full.resize(length);
  // The name, once as it stands and once more in UTF-8 when it is not ASCII.
  const int64_t nameBytes = encodedString(static_cast<int64_t>(lastComponent(sourcePath).size())) * 2 + 16;

  if (sourceKind == kSourceFile) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(longPathForm(full).c_str(), GetFileExInfoStandard, &data)) return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    measure.totalBytes = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    measure.fileCount = 1;
    // For a 1000-byte file named "a.iso": nameBytes is 7*2+16 = 30 and the size encodes as i1000e
    // (6 bytes), giving 70+30+6+8 = 114.
    measure.metadataBytes = kFixedBytes + nameBytes + encodedInteger(measure.totalBytes) + 8;
    return measure.totalBytes > 0;
  }
  if (sourceKind != kSourceFolder) return false;
  std::vector<FileEntry> files;
  // Any walk that ends other than complete, a cancel included, gives false.
  if (listFolder(full, sourcePath, files, cancel) != WalkResult::complete) return false;
  int64_t listBytes = 0;
  for (const FileEntry& file : files) {
    // d6:lengthi<size>e4:pathl<components>e[10:path.utf-8l<components>e]e
    int64_t components = 0;
    int64_t utf8Components = 0;
    bool ascii = true;
    // Starts at 1, so the first entry of components is not counted in the path list.
    for (size_t i = 1; i < file.components.size(); ++i) {
      components += encodedString(static_cast<int64_t>(file.components[i].size()));
      utf8Components +=
          encodedString(static_cast<int64_t>(toAnsi(file.wideComponents[i].c_str(), kUtf8CodePage).size()));
      ascii = ascii && isPlainAscii(file.wideComponents[i]);
    }
    // Per the layout above: 2 for the dict's d and e, 8 for 6:length, 6 for 4:path, 2 for the
    // list's l and e. A 42-byte file whose one counted component is "x.txt" adds 2+8+4+6+2+7 = 29.
    listBytes += 2 + 8 + encodedInteger(file.size) + 6 + 2 + components;
    // The UTF-8 path list is counted only when some component holds a non-ASCII character: 13 for
    // 10:path.utf-8 and 2 for its brackets.
    if (!ascii) listBytes += 13 + 2 + utf8Components;
    measure.totalBytes += file.size;
  }
  measure.fileCount = static_cast<int64_t>(files.size());
  measure.metadataBytes = kFixedBytes + nameBytes + 9 + listBytes;
  // A folder with no files yields false.
  return !files.empty();
}

int64_t pieceCountFor(int64_t totalBytes, int32_t pieceLength) {
  if (pieceLength <= 0 || totalBytes <= 0) return 0;
  // Rounds up: 10 bytes at piece length 4 give 3 pieces.
  return (totalBytes + pieceLength - 1) / pieceLength;
}

int64_t torrentBytesFor(const SourceMeasure& measure, int32_t pieceLength, int64_t otherBytes) {
  int64_t digestBytes = pieceCountFor(measure.totalBytes, pieceLength) * 20;
  return measure.metadataBytes + otherBytes + encodedString(digestBytes) + 8 + encodedInteger(pieceLength) + 14;
}

bool withinAdvisedLimits(const SourceMeasure& measure, int32_t pieceLength, int64_t otherBytes) {
  return pieceCountFor(measure.totalBytes, pieceLength) <= kAdvisedMaxPieces &&
         torrentBytesFor(measure, pieceLength, otherBytes) <= kAdvisedMaxTorrentBytes;
}

int advisedPieceSizeIndex(const SourceMeasure& measure, int64_t otherBytes) {
  for (int index = 1; index <= 7; ++index) {
    if (withinAdvisedLimits(measure, pieceLengthForIndex(index), otherBytes)) return index;
  }
  // Index 7 is returned even when it too fails the limits.
  return 7;
}
