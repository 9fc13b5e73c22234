#include "resources/pack_store.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/ansi_text.h"

namespace {

constexpr uint8_t kMagic[8] = {'w', 'k', 'e', '_', 'r', 'e', 's', 0};
constexpr size_t kHeaderSize = 16;
// After its name an entry holds the name's zero byte, one reserved byte,
// the 32-bit size and two reserved bytes.
constexpr size_t kEntryTailSize = 8;
constexpr size_t kSizeFieldOffset = 2;  // from the name's zero byte
// The low half of a handle holds the index, and index 0 means "no member".
constexpr int32_t kMaxMembers = 0xFFFF;
// memberSample answers this window of the pack, clipped to the block.
constexpr size_t kSampleOffset = 962;
constexpr size_t kSampleSize = 20583;

// Every store takes the next identifier counting down from 0, so the
// program's first and only store is 0xFFFF.
uint16_t storeIdentifierCounter = 0;

int32_t readInt32(const uint8_t* at) {
  // The pack is little-endian, as are both targets.
  int32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

uint8_t* allocateVirtual(size_t size, void*) {
  return static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
}

void releaseVirtual(uint8_t* block, void*) { VirtualFree(block, 0, MEM_RELEASE); }

}  // namespace

PackBlockAllocator virtualMemoryBlocks() {
  return {.allocate = allocateVirtual, .release = releaseVirtual, .context = nullptr};
}

PackStore::PackStore() : PackStore(virtualMemoryBlocks()) {}

PackStore::PackStore(const PackBlockAllocator& allocator) : allocator_(allocator) {
  storeIdentifier_ = --storeIdentifierCounter;
}

PackStore::PackStore(CopyTag, const PackStore& source)
    : members_(source.members_),
      block_(source.block_),
      storeIdentifier_(source.storeIdentifier_),
      loaded_(source.loaded_),
      blockSize_(source.blockSize_),
      allocator_(source.allocator_) {}

PackStore::~PackStore() { release(); }

void PackStore::release() {
  members_.clear();
  members_.shrink_to_fit();
  block_.reset();
  blockSize_ = 0;
  loaded_ = false;
}

PackStore* PackStore::copy() const { return new PackStore(CopyTag{}, *this); }

bool PackStore::loadPack(std::span<const uint8_t> pack) {
  if (loaded_) return false;
  // Positions and sizes are signed 32-bit, so a larger pack could not be addressed.
  if (pack.empty() || pack.size() > static_cast<size_t>(INT32_MAX)) return false;
  uint8_t* raw = allocator_.allocate(pack.size(), allocator_.context);
  if (raw == nullptr) return false;
  block_.reset(raw, [allocator = allocator_](uint8_t* block) { allocator.release(block, allocator.context); });
  blockSize_ = pack.size();
  std::memcpy(raw, pack.data(), pack.size());
  if (!parsePack(raw)) {
    // Nothing refers to a refused pack's block: give it back now so a
    // later load starts clean.
    block_.reset();
    blockSize_ = 0;
    return false;
  }
  loaded_ = true;
  return true;
}

bool PackStore::parsePack(const uint8_t* base) {
  if (loaded_) return false;
  // Only the store's own block has a length the table can be checked against.
  if (base == nullptr || base != block_.get()) return false;
  members_.clear();
  std::vector<MemberRecord> records;
  if (!parseTable(base, blockSize_, records)) return false;
  members_ = std::move(records);
  return true;
}

// Reads the header and the table, refusing any pack whose table, names or
// member data would reach outside [base, base + length).
bool PackStore::parseTable(const uint8_t* base, size_t length, std::vector<MemberRecord>& records) const {
  if (length < kHeaderSize || std::memcmp(base, kMagic, sizeof kMagic) != 0) return false;
  const int32_t dataOffset = readInt32(base + 8);
  const int32_t count = readInt32(base + 12);
  if (count < 1 || count > kMaxMembers) return false;
  // Every entry takes at least kEntryTailSize bytes: a count the table cannot
  // hold is refused before anything is allocated for it.
  if (static_cast<size_t>(count) > (length - kHeaderSize) / kEntryTailSize) return false;

  records.clear();
  records.reserve(static_cast<size_t>(count));
  size_t cursor = kHeaderSize;
  for (int32_t index = 1; index <= count; ++index) {
    const uint8_t* name = base + cursor;
    const auto* zero = static_cast<const uint8_t*>(std::memchr(name, 0, length - cursor));
    if (zero == nullptr) return false;
    const size_t nameLength = static_cast<size_t>(zero - name);
    if (length - cursor - nameLength < kEntryTailSize) return false;
    const int32_t size = readInt32(zero + kSizeFieldOffset);
    if (size < 0) return false;
    records.push_back({
        .name = AnsiText(reinterpret_cast<const char*>(name), nameLength),
        .size = size,
        .handle = (static_cast<uint32_t>(storeIdentifier_) << 16) | static_cast<uint32_t>(index),
    });
    cursor += nameLength + kEntryTailSize;
  }

  if (dataOffset < 0 || static_cast<size_t>(dataOffset) < cursor || static_cast<size_t>(dataOffset) > length)
    return false;
  size_t dataCursor = static_cast<size_t>(dataOffset);
  for (MemberRecord& record : records) {
    if (static_cast<size_t>(record.size) > length - dataCursor) return false;
    record.data = base + dataCursor;
    dataCursor += static_cast<size_t>(record.size);
  }
  return true;
}

int32_t PackStore::indexOfHandle(uint32_t handle) const {
  if ((handle >> 16) != storeIdentifier_) return 0;
  return static_cast<int32_t>(handle & 0xFFFF);
}

int32_t PackStore::memberCount() const { return static_cast<int32_t>(members_.size()); }

AnsiText PackStore::memberName(int32_t index) const {
  if (!isValidIndex(index)) return {};
  return members_[index - 1].name;
}

AnsiText PackStore::memberFileName(int32_t index) const {
  if (!isValidIndex(index)) return {};
  const AnsiText& name = members_[index - 1].name;
  // A double-byte character whose trail byte equals '\\' is not a separator.
  const size_t separator = lastSeparator(name);
  return separator == AnsiText::npos ? name : name.substr(separator + 1);
}

ByteArray PackStore::memberSample(int32_t index) const {
  if (!isValidIndex(index) || blockSize_ <= kSampleOffset) return {};
  const uint8_t* begin = block_.get() + kSampleOffset;
  return ByteArray(begin, begin + std::min(kSampleSize, blockSize_ - kSampleOffset));
}

const PackStore::MemberRecord* PackStore::findByName(const AnsiText& name) const {
  for (const MemberRecord& record : members_)
    if (record.name == name) return &record;
  return nullptr;
}

ByteArray PackStore::memberData(const AnsiText& name) const {
  const MemberRecord* record = findByName(name);
  if (record == nullptr) return {};
  return ByteArray(record->data, record->data + record->size);
}

bool PackStore::overwriteMember(const AnsiText& name, size_t offset, std::span<const uint8_t> bytes) {
  const MemberRecord* record = findByName(name);
  if (record == nullptr || offset > static_cast<size_t>(record->size) ||
      bytes.size() > static_cast<size_t>(record->size) - offset)
    return false;
  // The member lies inside the store's own writable block.
  uint8_t* block = block_.get();
  std::memcpy(block + (record->data - block) + offset, bytes.data(), bytes.size());
  return true;
}

int32_t PackStore::memberSize(int32_t index) const {
  if (!isValidIndex(index)) return 0;
  return members_[index - 1].size;
}

ByteArray PackStore::readMember(int32_t index, int32_t count) {
  if (!isValidIndex(index) || count <= 0) return {};
  MemberRecord& record = members_[index - 1];
  // A read near the end answers the bytes that are there, never more.
  const int32_t available = std::min(count, record.size - record.position);
  const uint8_t* begin = record.data + record.position;
  record.position += available;
  return ByteArray(begin, begin + available);
}

uint32_t PackStore::openMember(const AnsiText& name) const {
  const MemberRecord* record = findByName(name);
  return record == nullptr ? 0 : record->handle;
}

int32_t PackStore::seekMember(int32_t index, int32_t offset, int32_t origin) {
  if (!isValidIndex(index)) return -1;
  MemberRecord& record = members_[index - 1];
  int64_t position;
  switch (origin) {
    case 0:
      position = offset;
      break;
    case 1:
      position = int64_t{record.position} + offset;
      break;
    case 2:
      position = int64_t{record.size} + offset;
      break;
    default:
      return -1;
  }
  // Reads trust the position, so it never leaves the member.
  if (position < 0 || position > record.size) return -1;
  record.position = static_cast<int32_t>(position);
  return record.position;
}

void PackStore::closeMember(int32_t index) {
  if (!isValidIndex(index)) return;
  members_[index - 1].position = 0;
}

bool PackStore::isValidIndex(int32_t index) const { return index >= 1 && index <= memberCount(); }
