/*
 * Encodes a tree of bencode values in two passes. Each value reports its exact encoded size
 * through encodedLength, and encodeAtom sizes one buffer from it. writeAtom then walks the tree,
 * picking each value's kind with dynamic_cast, and writes into that buffer through a shared
 * cursor. Dictionary entries come out in RawByteOrder, because the map itself is kept in that
 * order. The four public encode routines all forward to encodeAtom.
 */
#include "torrent/atom.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace {

// Decimal text of the full 64-bit value ("-" before negative values).
AnsiText decimal(int64_t value) {
  // Twenty digits cover any 64-bit magnitude, plus one for the sign.
  char digits[24];
  // Work on the unsigned magnitude so INT64_MIN does not overflow.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // Digits are filled from the end backwards, so -305 leaves "5", "0", "3" and then "-" in the
  // last four places and returns "-305".
  int at = sizeof digits;
  // A do-while, so a value of 0 still yields "0".
  do {
    digits[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[--at] = '-';
  return AnsiText(digits + at, sizeof digits - at);
}

int64_t decimalWidth(int64_t value) { return static_cast<int64_t>(decimal(value).size()); }

// A string is its length in decimal, a colon, then its bytes: a count of 11 gives 2 + 1 + 11 = 14.
int64_t stringEncodedLength(int64_t count) { return decimalWidth(count) + 1 + count; }

// Writes one value's encoding at `cursor` and advances it. The caller has
// sized the buffer from encodedLength(), so every write stays inside it.
void writeAtom(const CAtom& atom, uint8_t*& cursor);

void writeText(const AnsiText& text, uint8_t*& cursor) {
  std::memcpy(cursor, text.data(), text.size());
  cursor += text.size();
}

void writeString(const uint8_t* bytes, size_t count, uint8_t*& cursor) {
  writeText(decimal(static_cast<int64_t>(count)), cursor);
  *cursor++ = ':';
  // Skipped for zero, so the possibly null data pointer of an empty string never reaches memcpy.
  if (count != 0) std::memcpy(cursor, bytes, count);
  cursor += count;
}

void writeAtom(const CAtom& atom, uint8_t*& cursor) {
  // An atom of none of the four kinds writes nothing.
  if (auto* number = dynamic_cast<const CAtomInt*>(&atom)) {
    *cursor++ = 'i';
    writeText(decimal(number->getValue()), cursor);
    *cursor++ = 'e';
  } else if (auto* string = dynamic_cast<const CAtomString*>(&atom)) {
    writeString(string->bytes().data(), string->bytes().size(), cursor);
  } else if (auto* list = dynamic_cast<const CAtomList*>(&atom)) {
    *cursor++ = 'l';
    for (const auto& item : list->items()) writeAtom(*item, cursor);
    *cursor++ = 'e';
  } else if (auto* dicti = dynamic_cast<const CAtomDicti*>(&atom)) {
    *cursor++ = 'd';
    // Keys are written as byte strings, in the map's RawByteOrder order.
    for (const auto& [key, value] : dicti->entries()) {
      writeString(reinterpret_cast<const uint8_t*>(key.data()), key.size(), cursor);
      writeAtom(*value, cursor);
    }
    *cursor++ = 'e';
  }
}

// Two passes: the exact length first, then one buffer of that size filled in
// place. A mismatch between the two would be a bug in encodedLength.
bool encodeAtom(const CAtom& atom, ByteArray& out) {
  // Cleared first, so every false result leaves `out` empty.
  out.clear();
  int64_t length = atom.encodedLength();
  if (length < 1) return false;
  out.resize(static_cast<size_t>(length));
  uint8_t* cursor = out.data();
  writeAtom(atom, cursor);
  // The cursor must land exactly on the end; otherwise the partial output is discarded.
  if (cursor != out.data() + out.size()) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace

// "i", the digits and "e": 42 encodes as "i42e", 4 bytes, and -7 as "i-7e", also 4.
int64_t CAtomInt::encodedLength() const { return decimalWidth(value_) + 2; }

int64_t CAtomInt::length() const { return decimalWidth(value_); }

AnsiText CAtomInt::toString() const { return decimal(value_); }

int64_t CAtomString::encodedLength() const { return stringEncodedLength(length()); }

AnsiText CAtomString::toString() const {
  AnsiText text(bytes_.begin(), bytes_.end());
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

void CAtomString::setValue(const void* bytes, int32_t count) {
  bytes_.clear();
  // A null pointer or a count of zero or less leaves the string empty.
  if (bytes == nullptr || count <= 0) return;
  auto* first = static_cast<const uint8_t*>(bytes);
  bytes_.assign(first, first + count);
}

void CAtomString::setValue(const AnsiText& text) { bytes_.assign(text.begin(), text.end()); }

void CAtomString::setValue(const char* text) {
  bytes_.clear();
  // Only the bytes before the first zero byte are taken; null gives an empty string.
  if (text != nullptr) bytes_.assign(text, text + std::strlen(text));
}

int64_t CAtomList::encodedLength() const {
  // The 2 counts "l" and "e", so an empty list encodes as "le".
  int64_t total = 2;
  for (const auto& item : items_) total += item->encodedLength();
  return total;
}

void CAtomList::shuffle() {
  // Seeded afresh from random_device on each call.
  std::random_device seed;
  std::mt19937 generator(seed());
  std::shuffle(items_.begin(), items_.end(), generator);
}

void CAtomList::addItem(std::unique_ptr<CAtom> item) {
  // A null item is dropped rather than stored.
  if (item) items_.push_back(std::move(item));
}

std::vector<CAtom*> CAtomList::getValue() const {
  std::vector<CAtom*> pointers;
  pointers.reserve(items_.size());
  for (const auto& item : items_) pointers.push_back(item.get());
  return pointers;
}

bool RawByteOrder::operator()(const AnsiText& a, const AnsiText& b) const {
  size_t common = std::min(a.size(), b.size());
  // The common == 0 case avoids passing an empty key's possibly null data to memcmp; for
  // "announce" against "announce-list" the first 8 bytes are equal, so the shorter key sorts
  // first.
  int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);  // memcmp compares unsigned bytes
  if (order != 0) return order < 0;
  return a.size() < b.size();
}

int64_t CAtomDicti::encodedLength() const {
  int64_t total = 2;
  for (const auto& [key, value] : entries_) {
    // Each key counts as an encoded string, plus its value's encoding, after the 2 bytes for "d"
    // and "e".
    total += stringEncodedLength(static_cast<int64_t>(key.size())) + value->encodedLength();
  }
  return total;
}

void CAtomDicti::setItem(const AnsiText& key, std::unique_ptr<CAtom> value) {
  // A null value is ignored: a new key is not added and an existing key keeps its value.
  if (!value) return;
  entries_[key] = std::move(value);  // the replaced value is destroyed here
}

// The keys are copied; the value pointers do not own their values and stay valid only while the
// dictionary holds them.
std::vector<std::pair<AnsiText, CAtom*>> CAtomDicti::getValue() const {
  std::vector<std::pair<AnsiText, CAtom*>> pairs;
  pairs.reserve(entries_.size());
  for (const auto& [key, value] : entries_) pairs.emplace_back(key, value.get());
  return pairs;
}

bool encodeInt(const CAtomInt& value, ByteArray& out) { return encodeAtom(value, out); }
bool encodeString(const CAtomString& value, ByteArray& out) { return encodeAtom(value, out); }
bool encodeList(const CAtomList& value, ByteArray& out) { return encodeAtom(value, out); }
bool encodeDicti(const CAtomDicti& value, ByteArray& out) { return encodeAtom(value, out); }
