/*
 * Builds a BitTorrent metainfo from a folder or a single file and writes it under the save folder.
 * Arguments are checked first and paths are resolved once to full paths. The root dictionary then
 * gets trackers, encoding, creator, date and comment. For a folder, the walk's entries give the
 * "files" list and the total size; for a file, a seek to its end gives "length". A CGetSHA1 sized
 * to that total hashes the source into "pieces". The tree is then encoded in memory and handed to
 * writeFileReplacing. Each failure returns its status at once, before anything is written.
 */
#include "torrent/make_torrent.h"

#include <windows.h>

#include <climits>
#include <ctime>
#include <memory>

#include "base/ansi_text.h"
#include "base/owned_handle.h"
#include "torrent/atom.h"
#include "torrent/folder_walk.h"
#include "torrent/piece_hasher.h"
#include "torrent/source_reader.h"
#include "torrent/torrent_output.h"

namespace {

std::wstring asWide(const AnsiText& text) { return std::wstring(wideChars(toWide(text))); }

std::wstring fullPathOf(const std::wstring& path) {
  // GetFullPathNameW is called twice: with no buffer it returns the size needed including the
  // terminating zero, then it fills the buffer and returns the length without it. A length not
  // below size means the buffer no longer fits the result (the current directory can change
  // between the calls), which is reported as an empty string like any other failure.
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::wstring();
  std::wstring full(size, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return std::wstring();
  full.resize(length);
  return full;
}

// Any UTF-16 unit of 0x80 or more, surrogates included, counts as non-ASCII.
bool isPlainAscii(const std::wstring& text) {
  for (wchar_t unit : text) {
    if (unit >= 0x80) return false;
  }
  return true;
}

AnsiText utf8Of(const std::wstring& text) { return toAnsi(text.c_str(), kUtf8CodePage); }

std::unique_ptr<CAtomString> stringAtom(const AnsiText& text) { return std::make_unique<CAtomString>(text); }

std::unique_ptr<CAtomInt> intAtom(int64_t value) { return std::make_unique<CAtomInt>(value); }

// Sets "name", and beside it "name.utf-8" when the name is not plain ASCII:
// clients that do not read "encoding" then still show the true name.
void setName(CAtomDicti& info, const AnsiText& name) {
  info.setItem("name", stringAtom(name));
  std::wstring wide = asWide(name);
  // The code-page-936 name is turned back into UTF-16 and then UTF-8, so "name.utf-8" carries
  // exactly what "name" carries, unlike the per-file paths below, which use the names on disk.
  if (!isPlainAscii(wide)) info.setItem("name.utf-8", stringAtom(utf8Of(wide)));
}

// The "files" list from the walk; returns the total size.
int64_t buildFileList(const std::vector<FileEntry>& files, CAtomDicti& info) {
  auto list = std::make_unique<CAtomList>();
  int64_t total = 0;
  for (const auto& file : files) {
    auto entry = std::make_unique<CAtomDicti>();
    entry->setItem("length", intAtom(file.size));
    auto path = std::make_unique<CAtomList>();
    auto utf8Path = std::make_unique<CAtomList>();
    bool ascii = true;
    // Component 0 is the source folder itself, so each path starts below it: components {"D:\src",
    // "sub", "a.txt"} give the path ["sub", "a.txt"].
    for (size_t i = 1; i < file.components.size(); ++i) {
      path->addItem(stringAtom(file.components[i]));
      utf8Path->addItem(stringAtom(utf8Of(file.wideComponents[i])));
      ascii = ascii && isPlainAscii(file.wideComponents[i]);
    }
    entry->setItem("path", std::move(path));
    // The UTF-8 names come from the names on disk, so a name code page 936
    // cannot represent still reaches the user intact.
    if (!ascii) entry->setItem("path.utf-8", std::move(utf8Path));
    list->addItem(std::move(entry));
    // This sum is what makeTorrent gives CGetSHA1 as the source's size.
    total += file.size;
  }
  info.setItem("files", std::move(list));
  return total;
}

bool setPieces(CAtomDicti& info, const CGetSHA1& hasher) {
  // The digests go in with a 32-bit length, so more than INT32_MAX bytes is refused rather than
  // cut short; makeTorrent reports that as kTorrentEncodingError.
  if (hasher.digestBytes() > INT32_MAX) return false;
  info.setItem("pieces", std::make_unique<CAtomString>(hasher.digests(), static_cast<int32_t>(hasher.digestBytes())));
  return true;
}

// Size of a single-file source by seeking to its end; -1 when it cannot be
// opened or sought. 64-bit, so files of 2 GiB and more are measured right.
int64_t measureFile(const std::wstring& path) {
  KernelHandle file(CreateFileW(longPathForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return -1;
  LARGE_INTEGER end = {};
  LARGE_INTEGER zero = {};
  // A zero move from FILE_END puts the new position, which is the file's size, in end.
  return SetFilePointerEx(file.get(), zero, &end, FILE_END) != 0 ? end.QuadPart : -1;
}

void setTrackers(CAtomDicti& root, const AnsiText& trackerText) {
  // "announce" gets the first entry. With two or more entries, each non-empty one, the first
  // included, becomes a tier of its own, so "a;b" gives announce "a" and announce-list [["a"],
  // ["b"]].
  std::vector<AnsiText> trackers = splitText(trackerText, ';');
  root.setItem("announce", stringAtom(trackers.front()));
  if (trackers.size() < 2) return;
  auto tiers = std::make_unique<CAtomList>();
  for (const auto& tracker : trackers) {
    if (tracker.empty()) continue;
    auto tier = std::make_unique<CAtomList>();
    tier->addItem(stringAtom(tracker));
    tiers->addItem(std::move(tier));
  }
  root.setItem("announce-list", std::move(tiers));
}

}  // namespace

int32_t pieceLengthForIndex(int pieceSizeIndex) {
  if (pieceSizeIndex < 1 || pieceSizeIndex > 7) return 0;
  // Index 1 shifts by 15 to 32768 bytes and index 7 by 21 to 2097152; the range check keeps the
  // shift inside int32_t.
  return int32_t{1} << (pieceSizeIndex + 4 + 10);  // 2^(index + 4) KiB: 32 KiB .. 2 MiB
}

AnsiText lastComponent(const AnsiText& path) {
  size_t separator = lastSeparator(path);
  return separator == AnsiText::npos ? path : path.substr(separator + 1);
}

void splitFileName(const AnsiText& path, AnsiText& baseName, AnsiText& extension) {
  AnsiText last = lastComponent(path);
  // Cutting at the first dot means "v1.2.zip" gives the base "v1" and the extension "2.zip".
  size_t dot = last.find('.');  // "." is never the second byte of a character
  if (dot == AnsiText::npos) {
    baseName = last;
    extension.clear();
  } else {
    baseName = last.substr(0, dot);
    extension = last.substr(dot + 1);
  }
}

bool endsWithSeparator(const AnsiText& path) {
  size_t separator = lastSeparator(path);
  return separator != AnsiText::npos && separator + 1 == path.size();
}

AnsiText makeTorrentMessage(int status) {
  // Written in UTF-8 here, handed out in code page 936 like every program text.
  auto text = [](const char8_t* utf8) { return utf8ToAnsi(reinterpret_cast<const char*>(utf8)); };
  switch (status) {
    case kTorrentMade:
      return text(u8"制作种子成功！");
    case kTorrentArgumentError:
      return text(u8"制作种子时，参数错误，请检查以上参数是否正确！");
    case kTorrentEncodingError:
      return text(u8"制作种子时，编码出错！");
    case kTorrentWriteError:
      return text(u8"制作种子时，写文件失败！");
    case kTorrentHashingError:
      return text(u8"制作种子时，计算SHA1值失败！");
    case kTorrentCancelled:
      return text(u8"已取消制作种子。");
    default:
      return AnsiText();
  }
}

int makeTorrent(int sourceKind, const AnsiText& sourcePath, const AnsiText& trackerText, const AnsiText& saveFolder,
                int pieceSizeIndex, const AnsiText& comment) {
  // Without an observer nothing is reported and nothing can cancel; without made, the relative
  // file list is never built.
  return makeTorrent(sourceKind, sourcePath, trackerText, saveFolder, pieceSizeIndex, comment, nullptr, nullptr);
}

int makeTorrent(int sourceKind, const AnsiText& sourcePath, const AnsiText& trackerText, const AnsiText& saveFolder,
                int pieceSizeIndex, const AnsiText& comment, MakeObserver* observer, MadeTorrent* made) {
  // Every argument is checked before any path is resolved or file opened.
  if (sourceKind != kSourceFolder && sourceKind != kSourceFile) return kTorrentArgumentError;
  if (trackerText.empty()) return kTorrentArgumentError;
  if (saveFolder.empty()) return kTorrentArgumentError;
  AnsiText outputFolder = saveFolder;
  // A "\" is added only when none ends the text already, so "D:\out" and "D:\out\" name the same
  // folder.
  if (!endsWithSeparator(outputFolder)) outputFolder += '\\';
  int32_t pieceLength = pieceLengthForIndex(pieceSizeIndex);
  if (pieceLength == 0) return kTorrentArgumentError;

  // Relative paths mean the caller's current directory, resolved once here;
  // everything after works on full paths.
  std::wstring fullOutputFolder = fullPathOf(asWide(outputFolder));
  // When resolving fails, the text is used as given. Either way it must end in "\" so the bare
  // file name can be appended below.
  if (fullOutputFolder.empty()) fullOutputFolder = asWide(outputFolder);
  if (fullOutputFolder.back() != L'\\') fullOutputFolder += L'\\';
  std::wstring fullSource = sourcePath.empty() ? std::wstring() : fullPathOf(asWide(sourcePath));
  const std::atomic<bool>* cancel = observer ? &observer->cancel : nullptr;
  // Any hashing failure other than a cancel becomes kTorrentHashingError.
  auto outcome = [](HashResult result) {
    return result == HashResult::cancelled ? kTorrentCancelled : kTorrentHashingError;
  };

  CAtomDicti root;
  setTrackers(root, trackerText);
  root.setItem("encoding", stringAtom("GBK"));
  root.setItem("created by", stringAtom("oxel"));
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  // std::time returns -1 when the time is unavailable; in that case, and for 0, "creation date" is
  // left out.
  if (now != 0 && now != -1) root.setItem("creation date", intAtom(now));
  if (!comment.empty()) root.setItem("comment", stringAtom(comment));

  auto info = std::make_unique<CAtomDicti>();
  AnsiText namePath = sourcePath;
  AnsiText torrentName;
  std::vector<std::wstring> relativeFiles;
  if (sourceKind == kSourceFolder) {
    if (fullSource.empty()) return kTorrentArgumentError;
    std::vector<FileEntry> files;
    // A missing folder is an argument error. A listing that stopped early is a hashing error, so a
    // torrent that silently lacks files is never written.
    switch (listFolder(fullSource, sourcePath, files, cancel)) {
      case WalkResult::folderNotEntered:
        return kTorrentArgumentError;
      case WalkResult::incomplete:
        return kTorrentHashingError;
      case WalkResult::cancelled:
        return kTorrentCancelled;
      case WalkResult::complete:
        break;
    }
    // A folder with no files anywhere below it, even if it has sub-folders, fails here, before any
    // hashing.
    if (files.empty()) return kTorrentEncodingError;
    int64_t total = buildFileList(files, *info);

    // Dropping a trailing "\" makes "D:\data\" give the name "data". The base name is cut at its
    // first dot, so a folder "v1.2" is named "v1".
    if (endsWithSeparator(namePath)) namePath.pop_back();
    AnsiText baseName, extension;
    splitFileName(namePath, baseName, extension);
    if (baseName.empty()) return kTorrentArgumentError;
    setName(*info, baseName);
    torrentName = baseName;
    if (made) {
      // These paths skip component 0 and join the UTF-16 names from disk with "\", so they keep
      // names that code page 936 cannot represent.
      for (const FileEntry& file : files) {
        std::wstring relative;
        for (size_t i = 1; i < file.wideComponents.size(); ++i) {
          relative += (i > 1 ? L"\\" : L"") + file.wideComponents[i];
        }
        relativeFiles.push_back(std::move(relative));
      }
    }

    info->setItem("piece length", intAtom(pieceLength));
    CGetSHA1 hasher(pieceLength, total, 0, cancel);
    // hashFiles gets the same vector, in the same order, that built the "files" list, and the
    // hasher is sized by that list's total.
    HashResult hashed = hashFiles(hasher, files, observer);
    if (hashed != HashResult::done) return outcome(hashed);
    if (!setPieces(*info, hasher)) return kTorrentEncodingError;
  } else {
    if (fullSource.empty()) return kTorrentArgumentError;
    int64_t size = measureFile(fullSource);
    // A file that cannot be measured (-1) and an empty file (0) are both refused.
    if (size <= 0) return kTorrentArgumentError;
    info->setItem("length", intAtom(size));
    // Unlike a folder, a single file's name keeps its extension: "D:\a\song.mp3" is named
    // "song.mp3", while the file written below is "song.torrent".
    torrentName = lastComponent(sourcePath);
    setName(*info, torrentName);

    info->setItem("piece length", intAtom(pieceLength));
    CGetSHA1 hasher(pieceLength, size, 0, cancel);
    HashResult hashed = hashSingleFile(hasher, fullSource, size, observer);
    if (hashed != HashResult::done) return outcome(hashed);
    if (!setPieces(*info, hasher)) return kTorrentEncodingError;
  }
  root.setItem("info", std::move(info));

  ByteArray encoded;
  if (!encodeDicti(root, encoded)) return kTorrentEncodingError;

  AnsiText baseName, extension;
  // In both cases the output name is cut at the first dot of namePath, which for a folder has
  // already lost any trailing "\".
  splitFileName(namePath, baseName, extension);
  // The last moment a cancel still leaves nothing behind.
  if (observer && observer->cancelled()) return kTorrentCancelled;
  std::wstring fileName = asWide(baseName + ".torrent");
  // writeFileReplacing takes the full folder and the bare name separately; when it fails, made is
  // left untouched.
  if (!writeFileReplacing(fullOutputFolder, fileName, encoded)) return kTorrentWriteError;
  // made is filled only after a successful write, and the encoded bytes and the file list are
  // moved into it.
  if (made) {
    made->source = fullSource;
    made->path = fullOutputFolder + fileName;
    made->bytes = std::move(encoded);
    made->name = torrentName;
    made->files = std::move(relativeFiles);
  }
  return kTorrentMade;
}
