// CallbackThunk in this build: the adapter reaches its routine with every
// word in order and hands the whole result back; its memory is execute-read
// and goes away with releaseCallbackThunk.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "resources/callback_thunk.h"
#include "webview/engine_types.h"

namespace {

// Filled by each routine with the words it received. It is overwritten on every call, so each
// check of it must follow its own call.
std::vector<intptr_t> seen;

// The result's upper 32 bits are nonzero, so a result cut down to its low half would not compare
// equal.
intptr_t ENGINE_CALLBACK none() {
  seen.clear();
  return INT64_C(0x7123456789ABCDEF);
}
// A negative word and result set every high bit, so a lost sign would show.
intptr_t ENGINE_CALLBACK one(intptr_t a) {
  seen = {a};
  return -2;
}
// The sum shows every word arrived; `seen` shows their order.
intptr_t ENGINE_CALLBACK three(intptr_t a, intptr_t b, intptr_t c) {
  seen = {a, b, c};
  return a + b + c;
}
// Returns the seventh word, which travels on the stack, with distinct bytes in every position.
intptr_t ENGINE_CALLBACK seven(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f, intptr_t g) {
  seen = {a, b, c, d, e, f, g};
  return g;
}

// Called as the engine calls: the engine's convention, through the adapter.
using Engine0 = intptr_t(ENGINE_API*)();
using Engine1 = intptr_t(ENGINE_API*)(intptr_t);
using Engine3 = intptr_t(ENGINE_API*)(intptr_t, intptr_t, intptr_t);
using Engine7 = intptr_t(ENGINE_API*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);

// Owns one adapter for the length of a test and releases it in the destructor. `code` is null when
// CallbackThunk gave nothing, which the tests assert against before calling through it.
struct Adapter {
  void* code;
  Adapter(void* target, int words) : code(CallbackThunk(target, words)) {}
  ~Adapter() {
    releaseCallbackThunk(code);
  }
  // Views the adapter as the engine-side function type so the test calls it with the engine's
  // convention.
  template <typename F>
  F as() const {
    return reinterpret_cast<F>(code);
  }
};

TEST(CallbackThunk, ForwardsEveryWordInOrderAndTheWholeResult) {
  Adapter a0(reinterpret_cast<void*>(&none), 0);
  Adapter a1(reinterpret_cast<void*>(&one), 1);
  Adapter a3(reinterpret_cast<void*>(&three), 3);
  Adapter a7(reinterpret_cast<void*>(&seven), 7);
  ASSERT_TRUE(a0.code && a1.code && a3.code && a7.code);

  EXPECT_EQ(a0.as<Engine0>()(), INT64_C(0x7123456789ABCDEF));
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(a1.as<Engine1>()(-1), -2);
  EXPECT_EQ(seen, std::vector<intptr_t>({-1}));
  EXPECT_EQ(a3.as<Engine3>()(1, 20, 300), 321);
  EXPECT_EQ(seen, std::vector<intptr_t>({1, 20, 300}));
  // Words beyond the fourth travel on the stack: the stub must leave it alone.
  EXPECT_EQ(a7.as<Engine7>()(1, 2, 3, 4, 5, 6, INT64_C(0x1122334455667788)), INT64_C(0x1122334455667788));
  EXPECT_EQ(seen, std::vector<intptr_t>({1, 2, 3, 4, 5, 6, INT64_C(0x1122334455667788)}));
}

// The adapter starts its own allocation, since AllocationBase equals its address. In a 32-bit
// build its size is 30 for three words, and in any other build it is the fixed 12-byte stub. After
// release, VirtualQuery still answers for the address but reports it free.
TEST(CallbackThunk, MemoryIsExecuteReadOfTheAdapterSizeAndIsReleased) {
  void* code = CallbackThunk(reinterpret_cast<void*>(&three), 3);
  ASSERT_NE(code, nullptr);
  MEMORY_BASIC_INFORMATION info = {};
  ASSERT_NE(VirtualQuery(code, &info, sizeof info), 0u);
  EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_EXECUTE_READ));
  EXPECT_EQ(info.State, static_cast<DWORD>(MEM_COMMIT));
  EXPECT_EQ(info.AllocationBase, code);
  EXPECT_EQ(callbackThunkSize(3), sizeof(void*) == 4 ? 30u : 12u);

  releaseCallbackThunk(code);
  ASSERT_NE(VirtualQuery(code, &info, sizeof info), 0u);
  EXPECT_EQ(info.State, static_cast<DWORD>(MEM_FREE));
}

// Two adapters for the same routine occupy separate blocks, and neither is the routine's own
// address.
TEST(CallbackThunk, EachAdapterIsItsOwnBlock) {
  Adapter first(reinterpret_cast<void*>(&one), 1);
  Adapter second(reinterpret_cast<void*>(&one), 1);
  ASSERT_TRUE(first.code && second.code);
  EXPECT_NE(first.code, second.code);
  EXPECT_NE(first.code, reinterpret_cast<void*>(&one));
}

// A word count below zero yields a null pointer.
TEST(CallbackThunk, NegativeWordCountGivesNoAdapter) {
  EXPECT_EQ(CallbackThunk(reinterpret_cast<void*>(&one), -1), nullptr);
}

}  // namespace
