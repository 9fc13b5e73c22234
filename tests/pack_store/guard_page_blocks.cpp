/*
 * Backs PackStore blocks with virtual memory so that touching a byte past one side of a block
 * faults. allocator() hands out the static allocate and release with this object as context, so
 * the object must outlive every store that uses it. allocate reserves a region per block, commits
 * only its middle pages and records the block-to-region pair in regions_. release frees through
 * that map, and the destructor frees whatever is still recorded.
 */
#include "tests/pack_store/guard_page_blocks.h"

#include <windows.h>

namespace {

size_t pageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

}  // namespace

GuardPageBlocks::~GuardPageBlocks() {
  // Frees the regions a store never gave back, so a test that stops early leaves no reservation
  // behind.
  for (auto& [block, region] : regions_) VirtualFree(region, 0, MEM_RELEASE);
}

PackBlockAllocator GuardPageBlocks::allocator() { return {.allocate = allocate, .release = release, .context = this}; }

// Layout of the reserved region: guard page, committed pages, guard page.
// The block sits at the end of the committed pages (afterBlock) or at their
// start (beforeBlock).
uint8_t* GuardPageBlocks::allocate(size_t size, void* context) {
  auto* self = static_cast<GuardPageBlocks*>(context);
  if (size == 0) return nullptr;
  const size_t page = pageSize();
  // Rounds up to whole pages and reserves one extra uncommitted page on each side, which stays
  // inaccessible. For size 5000 with 4096-byte pages, committed is 8192 and the reservation is
  // 16384.
  const size_t committed = (size + page - 1) / page * page;
  auto* region = static_cast<uint8_t*>(VirtualAlloc(nullptr, committed + 2 * page, MEM_RESERVE, PAGE_NOACCESS));
  if (region == nullptr) return nullptr;
  if (VirtualAlloc(region + page, committed, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
    VirtualFree(region, 0, MEM_RELEASE);
    return nullptr;
  }
  // With the example above, afterBlock puts the block at region+7288, so its last byte is
  // region+12287 and region+12288 is guard. beforeBlock puts it at region+4096, right after the
  // leading guard page.
  uint8_t* block = self->side_ == GuardSide::afterBlock ? region + page + committed - size : region + page;
  self->regions_[block] = region;
  // Counts every successful allocation, including those since released; liveBlocks counts only
  // those still held.
  ++self->allocations_;
  return block;
}

void GuardPageBlocks::release(uint8_t* block, void* context) {
  auto* self = static_cast<GuardPageBlocks*>(context);
  auto found = self->regions_.find(block);
  if (found == self->regions_.end()) return;
  // MEM_RELEASE needs the reservation's base address, which is why the map keeps the region and
  // not just the block. A block that is not in the map is ignored.
  VirtualFree(found->second, 0, MEM_RELEASE);
  self->regions_.erase(found);
}
