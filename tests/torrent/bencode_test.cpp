/*
 * Checks the torrent atoms' bencode writer byte for byte. Each table case builds a tree of CAtom
 * values, encodes it with the encoder that matches its dynamic type, and compares the output with
 * the expected text and with encodedLength. Separate tests cover the string and integer accessors,
 * when lists and dictionaries destroy the values they own, and the kind predicates.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "torrent/atom.h"

namespace {

// Tries each container and scalar type by dynamic_cast and encodes with the matching function. It
// gives "<failed>" when no encoder ran or the encoder returned false, so a failure shows up in the
// compared string.
std::string encoded(const CAtom& atom) {
  ByteArray bytes;
  bool ok = false;
  if (auto* number = dynamic_cast<const CAtomInt*>(&atom)) ok = encodeInt(*number, bytes);
  if (auto* string = dynamic_cast<const CAtomString*>(&atom)) ok = encodeString(*string, bytes);
  if (auto* list = dynamic_cast<const CAtomList*>(&atom)) ok = encodeList(*list, bytes);
  if (auto* dicti = dynamic_cast<const CAtomDicti*>(&atom)) ok = encodeDicti(*dicti, bytes);
  if (!ok) return "<failed>";
  return std::string(bytes.begin(), bytes.end());
}

std::unique_ptr<CAtomInt> number(int64_t value) { return std::make_unique<CAtomInt>(value); }
std::unique_ptr<CAtomString> text(const std::string& value) { return std::make_unique<CAtomString>(value); }

// `build` makes a fresh tree on every call, so each run of the test works on its own tree.
struct EncodingCase {
  const char* name;
  std::function<std::unique_ptr<CAtom>()> build;
  std::string expected;
};

// The cases cover integers written in full 64-bit range, strings built with explicit lengths so
// zero bytes stay in, and dictionary keys ordered as unsigned bytes.
const EncodingCase kEncodingCases[] = {
    {"zero", [] { return std::make_unique<CAtomInt>(); }, "i0e"},
    {"minus five", [] { return number(-5); }, "i-5e"},
    {"five GiB in full", [] { return number(5368709120LL); }, "i5368709120e"},
    {"most negative", [] { return number(INT64_MIN); }, "i-9223372036854775808e"},
    {"empty string", [] { return std::make_unique<CAtomString>(); }, "0:"},
    {"empty list", [] { return std::make_unique<CAtomList>(); }, "le"},
    {"empty dictionary", [] { return std::make_unique<CAtomDicti>(); }, "de"},
    {"string with zero bytes", [] { return std::make_unique<CAtomString>("a\0b\0", 4); }, std::string("4:a\0b\0", 6)},
    {"one tier holding abc",
     [] {
       auto tier = std::make_unique<CAtomList>();
       tier->addItem(text("abc"));
       auto tiers = std::make_unique<CAtomList>();
       tiers->addItem(std::move(tier));
       return tiers;
     },
     "ll3:abcee"},
    {"large integers inside containers leave no gap",
     [] {
       // The values sit just outside the 32-bit range: 2147483648 is one above INT32_MAX and
       // -2147483649 one below INT32_MIN. The third is 4294967296 × 3 = 12884901888.
       auto list = std::make_unique<CAtomList>();
       list->addItem(number(2147483648LL));
       list->addItem(number(-2147483649LL));
       auto dicti = std::make_unique<CAtomDicti>();
       dicti->setItem("length", number(4294967296LL * 3));
       list->addItem(std::move(dicti));
       list->addItem(text("x"));
       return list;
     },
     "li2147483648ei-2147483649ed6:lengthi12884901888ee1:xe"},
    {"metainfo keys in byte order whatever the order set",
     [] {
       // The expected output lists the keys sorted by bytes rather than in the order they were
       // set.
       auto dicti = std::make_unique<CAtomDicti>();
       dicti->setItem("pieces", text(""));
       dicti->setItem("name", text("n"));
       dicti->setItem("piece length", number(1));
       dicti->setItem("length", number(2));
       return dicti;
     },
     "d6:lengthi2e4:name1:n12:piece lengthi1e6:pieces0:e"},
    {"a prefix sorts first",
     [] {
       // "announce" sorts before "announce-list" because it is a prefix of it. "created by" sorts
       // before "creation date" because after "creat" the byte 'e' is less than 'i'.
       auto dicti = std::make_unique<CAtomDicti>();
       dicti->setItem("announce-list", std::make_unique<CAtomList>());
       dicti->setItem("creation date", number(1));
       dicti->setItem("created by", text("o"));
       dicti->setItem("comment", text("c"));
       dicti->setItem("announce", text("a"));
       return dicti;
     },
     "d8:announce1:a13:announce-listle7:comment1:c10:created by1:o13:creation datei1ee"},
    {"keys compare as unsigned bytes",
     [] {
       // As an unsigned byte, 0xFF (255) sorts after 'z' (122), and the zero byte sorts first. The
       // expected 20 bytes are the leading "d", three keys and three values of 3 bytes each, and
       // the closing "e".
       auto dicti = std::make_unique<CAtomDicti>();
       dicti->setItem("\xff", number(1));
       dicti->setItem("z", number(2));
       dicti->setItem(std::string("\0", 1), number(3));
       return dicti;
     },
     std::string("d1:\0i3e1:zi2e1:\xffi1ee", 20)},
    {"setting a key again keeps one entry",
     [] {
       // Setting "a" again keeps a single entry, still in sorted position, holding the later
       // value.
       auto dicti = std::make_unique<CAtomDicti>();
       dicti->setItem("a", number(1));
       dicti->setItem("b", number(2));
       dicti->setItem("a", text("new"));
       return dicti;
     },
     "d1:a3:new1:bi2ee"},
};

class Encoding : public testing::TestWithParam<EncodingCase> {};

// encodedLength must equal the byte count actually written. The second encode checks that encoding
// did not change the tree.
TEST_P(Encoding, WritesExactBytesAndItsOwnLength) {
  auto atom = GetParam().build();
  std::string bytes = encoded(*atom);
  EXPECT_EQ(bytes, GetParam().expected);
  EXPECT_EQ(atom->encodedLength(), static_cast<int64_t>(GetParam().expected.size()));
  // Encoding leaves the value as it was.
  EXPECT_EQ(encoded(*atom), bytes);
}

// gtest parameter names may hold only letters, digits and underscores, so every other character of
// the case name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Table, Encoding, testing::ValuesIn(kEncodingCases),
                         [](const testing::TestParamInfo<EncodingCase>& info) {
                           std::string name;
                           for (char c : std::string(info.param.name))
                             name += isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// toString shows each zero byte as a space, while getValue keeps the raw bytes. setValue with a
// length of 0 empties the string.
TEST(Bencode, StringShowsZeroBytesAsSpacesAndKeepsThemInGetValue) {
  CAtomString digestLike("a\0b\0", 4);
  EXPECT_EQ(digestLike.toString(), "a b ");
  EXPECT_EQ(digestLike.length(), 4);
  EXPECT_EQ(digestLike.getValue(), (ByteArray{'a', 0, 'b', 0}));
  digestLike.setValue("xyz", 0);
  EXPECT_EQ(digestLike.length(), 0);
  EXPECT_EQ(encoded(digestLike), "0:");
}

// 5368709120 has 10 digits, and its encoded form "i5368709120e" adds 2 more for 12.
TEST(Bencode, IntegerTextAndLengthUseTheFull64Bits) {
  CAtomInt value;
  value.setValue(int32_t{-7});
  EXPECT_EQ(value.getValue(), -7);
  value.setValue(int64_t{5368709120LL});
  EXPECT_EQ(value.toString(), "5368709120");
  EXPECT_EQ(value.length(), 10);
  EXPECT_EQ(value.encodedLength(), 12);
}

// Counts its destruction, to see when a container lets go of a value.
class ProbeInt : public CAtomInt {
 public:
  explicit ProbeInt(int* destroyed) : destroyed_(destroyed) {}
  ~ProbeInt() override { ++*destroyed_; }

 private:
  int* destroyed_;
};

// The count moves 0 → 1 when the first probe is replaced, stays at 1 when the list moves into the
// dictionary, and reaches 2 when the dictionary goes out of scope. Clearing the list then brings
// it to 3.
TEST(Bencode, ContainersDestroyWhatTheyOwn) {
  int destroyed = 0;
  {
    CAtomDicti dicti;
    dicti.setItem("k", std::make_unique<ProbeInt>(&destroyed));
    dicti.setItem("k", number(1));
    EXPECT_EQ(destroyed, 1) << "a replaced value is destroyed at once";

    auto list = std::make_unique<CAtomList>();
    list->addItem(std::make_unique<ProbeInt>(&destroyed));
    dicti.setItem("list", std::move(list));
    EXPECT_EQ(destroyed, 1);
  }
  EXPECT_EQ(destroyed, 2) << "destroying the root destroys the tree";

  CAtomList list;
  list.addItem(std::make_unique<ProbeInt>(&destroyed));
  list.clear();
  EXPECT_EQ(destroyed, 3);
  EXPECT_TRUE(list.isEmpty());
}

TEST(Bencode, KindPredicates) {
  CAtomInt number;
  CAtomString string;
  CAtomList list;
  CAtomDicti dicti;
  EXPECT_TRUE(number.isInt() && string.isString() && list.isList() && dicti.isDicti());
  EXPECT_FALSE(number.isString() || string.isInt() || list.isDicti() || dicti.isList());
  // isLong is false for all four kinds.
  EXPECT_FALSE(number.isLong() || string.isLong() || list.isLong() || dicti.isLong());
}

}  // namespace
