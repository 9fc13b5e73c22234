#pragma once
// PackStore: an in-memory file store over one "wke_res" resource pack.
//
//   offset 0   "wke_res\0"            magic
//   offset 8   int32 data offset      where the first member's bytes begin
//   offset 12  int32 member count     at least 1
//   offset 16  member table           per member: name\0, 1 reserved byte,
//                                      int32 size, 2 reserved bytes
//   data offset member bytes           back to back, in table order
//
// The store copies the pack into a block of its own, lists the members in
// place inside that block and serves each member like a small read-only
// file. Handles carry the store's identifier in their high 16 bits and the
// member's 1-based index in the low 16 bits, so they cannot be mistaken for
// operating-system file handles (the program's store is 0xFFFF).
//
// Every member operation takes an index and answers a neutral value ("",
// an empty buffer, 0 or -1) for an index that names no member.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/text_convert.h"

// Where a store's block comes from. The program uses virtualMemoryBlocks();
// tests place blocks against guard pages to catch any read outside them.
struct PackBlockAllocator {
  uint8_t* (*allocate)(size_t size, void* context) = nullptr;  // nullptr on failure
  void (*release)(uint8_t* block, void* context) = nullptr;
  void* context = nullptr;
};

// Committed private read-write memory (VirtualAlloc / VirtualFree).
PackBlockAllocator virtualMemoryBlocks();

class PackStore final {
 public:
  PackStore();
  explicit PackStore(const PackBlockAllocator& allocator);
  ~PackStore();  // runs release()
  PackStore(const PackStore&) = delete;
  PackStore& operator=(const PackStore&) = delete;

  // The table of operations, in its fixed order.

  // Drops the member table and this store's share of the block.
  virtual void release();
  // A new store with the same identifier, members and positions, sharing the block.
  virtual PackStore* copy() const;
  // Copies the pack into a new block and parses it; once per store. A pack
  // whose table, names or member data would reach past its end is refused:
  // the store stays empty, the block is given back at once and a later
  // loadPack may be tried.
  virtual bool loadPack(std::span<const uint8_t> pack);
  // Parses the store's own freshly copied block (the only memory whose
  // length the store knows); any other address is refused.
  virtual bool parsePack(const uint8_t* base);
  virtual int32_t indexOfHandle(uint32_t handle) const;
  virtual int32_t memberCount() const;
  virtual AnsiText memberName(int32_t index) const;
  virtual AnsiText memberFileName(int32_t index) const;
  // For a valid index, whatever it is: up to 20,583 bytes from byte 962 of
  // the pack, clipped to the pack's end (empty for a pack of 962 bytes or less).
  virtual ByteArray memberSample(int32_t index) const;
  virtual ByteArray memberData(const AnsiText& name) const;
  virtual int32_t memberSize(int32_t index) const;
  // Up to `count` bytes from the member's position, never past its end; the
  // position advances by the number returned. A count of 0 or less reads nothing.
  virtual ByteArray readMember(int32_t index, int32_t count);
  virtual uint32_t openMember(const AnsiText& name) const;
  // origin 0 start, 1 current, 2 end. A new position outside 0 ... size, or
  // another origin, answers -1 and leaves the position as it was.
  virtual int32_t seekMember(int32_t index, int32_t offset, int32_t origin);
  virtual void closeMember(int32_t index);
  virtual bool isValidIndex(int32_t index) const;

  // Writes `bytes` over the member `name` from `offset` on, inside the
  // store's own copy of the pack; the member's size never changes. False (and
  // nothing written) when there is no such member or the bytes would pass
  // its end. For values filled in after loading, before the page is read.
  bool overwriteMember(const AnsiText& name, size_t offset, std::span<const uint8_t> bytes);

  uint16_t storeIdentifier() const { return storeIdentifier_; }
  bool isLoaded() const { return loaded_; }

 private:
  struct MemberRecord {
    AnsiText name;
    const uint8_t* data = nullptr;  // inside the block
    int32_t size = 0;
    uint32_t handle = 0;
    int32_t position = 0;  // always within 0 ... size
  };
  struct CopyTag {};
  PackStore(CopyTag, const PackStore& source);

  bool parseTable(const uint8_t* base, size_t length, std::vector<MemberRecord>& records) const;
  const MemberRecord* findByName(const AnsiText& name) const;

  std::vector<MemberRecord> members_;  // member k is members_[k - 1]
  // A store and its copy() share one block; it goes back to the allocator
  // when the last of them lets go, so neither can leave the other dangling.
  std::shared_ptr<uint8_t> block_;
  uint16_t storeIdentifier_ = 0;
  bool loaded_ = false;
  size_t blockSize_ = 0;
  PackBlockAllocator allocator_;
};
