#pragma once
// Block allocators for PackStore that make any read outside the block trap:
// the block is placed flush against a PAGE_NOACCESS page, either right after
// its last byte or right before its first.

#include <cstddef>
#include <cstdint>
#include <map>

#include "resources/pack_store.h"

enum class GuardSide { afterBlock, beforeBlock };

class GuardPageBlocks {
 public:
  explicit GuardPageBlocks(GuardSide side) : side_(side) {}
  GuardPageBlocks(const GuardPageBlocks&) = delete;
  GuardPageBlocks& operator=(const GuardPageBlocks&) = delete;
  ~GuardPageBlocks();

  PackBlockAllocator allocator();
  size_t liveBlocks() const { return regions_.size(); }
  size_t allocations() const { return allocations_; }

 private:
  static uint8_t* allocate(size_t size, void* context);
  static void release(uint8_t* block, void* context);

  GuardSide side_;
  std::map<uint8_t*, void*> regions_;  // block -> reserved region
  size_t allocations_ = 0;
};
