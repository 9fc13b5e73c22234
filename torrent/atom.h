// Bencode values (BEP 3): integers, byte strings, lists and dictionaries.
//
// A metainfo file is built as a tree of these values and encoded in one go:
//   auto root = std::make_unique<CAtomDicti>();
//   root->setItem("announce", std::make_unique<CAtomString>("http://t/announce"));
//   ByteArray bytes; encodeDicti(*root, bytes);
// Containers own what they hold; destroying the root destroys the tree.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "base/text_convert.h"

class CAtom {
 public:
  virtual ~CAtom() = default;
  virtual bool isInt() const { return false; }
  // A long-integer kind this family does not have; no value answers true.
  virtual bool isLong() const { return false; }
  virtual bool isList() const { return false; }
  virtual bool isDicti() const { return false; }
  virtual bool isString() const { return false; }
  // Bytes this value takes when encoded.
  virtual int64_t encodedLength() const = 0;
  virtual int64_t length() const = 0;
  virtual AnsiText toString() const = 0;

 protected:
  CAtom() = default;
  CAtom(const CAtom&) = delete;
  CAtom& operator=(const CAtom&) = delete;
};

class CAtomInt : public CAtom {
 public:
  CAtomInt() = default;
  explicit CAtomInt(int64_t value) : value_(value) {}
  bool isInt() const override { return true; }
  int64_t encodedLength() const override;
  int64_t length() const override;
  AnsiText toString() const override;
  void setValue(int32_t value) { value_ = value; }
  void setValue(int64_t value) { value_ = value; }
  int64_t getValue() const { return value_; }

 private:
  int64_t value_ = 0;
};

// Arbitrary bytes (a digest may hold zeros); no terminator is kept.
class CAtomString : public CAtom {
 public:
  CAtomString() = default;
  CAtomString(const void* bytes, int32_t count) { setValue(bytes, count); }
  explicit CAtomString(const AnsiText& text) { setValue(text); }
  bool isString() const override { return true; }
  int64_t encodedLength() const override;
  int64_t length() const override { return static_cast<int64_t>(bytes_.size()); }
  // The bytes with every zero byte shown as a space.
  AnsiText toString() const override;
  // A count of 0 (or less) leaves the string empty.
  void setValue(const void* bytes, int32_t count);
  void setValue(const AnsiText& text);
  void setValue(const char* text);
  ByteArray getValue() const { return bytes_; }
  const ByteArray& bytes() const { return bytes_; }

 private:
  ByteArray bytes_;
};

class CAtomList : public CAtom {
 public:
  using Items = std::vector<std::unique_ptr<CAtom>>;

  CAtomList() = default;
  bool isList() const override { return true; }
  int64_t encodedLength() const override;
  int64_t length() const override { return 0; }
  AnsiText toString() const override { return AnsiText(); }
  bool isEmpty() const { return items_.empty(); }
  void clear() { items_.clear(); }
  void shuffle();
  void addItem(std::unique_ptr<CAtom> item);
  // The items in order; they stay owned by the list.
  std::vector<CAtom*> getValue() const;
  // Replaces the held items by `items`, taking ownership of them.
  void setValue(Items items) { items_ = std::move(items); }
  const Items& items() const { return items_; }

 private:
  Items items_;
};

// A dictionary's keys are sorted as raw bytes: unsigned byte by byte, and a
// key that is a prefix of another sorts first ("announce" < "announce-list").
struct RawByteOrder {
  bool operator()(const AnsiText& a, const AnsiText& b) const;
};

class CAtomDicti : public CAtom {
 public:
  using Entries = std::map<AnsiText, std::unique_ptr<CAtom>, RawByteOrder>;

  CAtomDicti() = default;
  bool isDicti() const override { return true; }
  int64_t encodedLength() const override;
  int64_t length() const override { return 0; }
  AnsiText toString() const override { return AnsiText(); }
  bool isEmpty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }
  // A new key is inserted at its sorted place; an existing key's value is
  // destroyed at once and replaced.
  void setItem(const AnsiText& key, std::unique_ptr<CAtom> value);
  // The entries in key order; the values stay owned by the dictionary.
  std::vector<std::pair<AnsiText, CAtom*>> getValue() const;
  const Entries& entries() const { return entries_; }

 private:
  Entries entries_;
};

// Each routine yields the value's complete encoding in `out` (exactly
// encodedLength() bytes) and reports false only for a length below 1, which no
// value of this family has. Encoding never changes the value.
bool encodeInt(const CAtomInt& value, ByteArray& out);
bool encodeString(const CAtomString& value, ByteArray& out);
bool encodeList(const CAtomList& value, ByteArray& out);
bool encodeDicti(const CAtomDicti& value, ByteArray& out);
