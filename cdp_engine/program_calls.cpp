/*
 * Calls the program's routines through the CDP_API convention with every argument passed as an
 * intptr_t word, reads files through its file-system hooks, and keeps the wide strings whose
 * addresses serve as handles. callRoutine picks a function-pointer type by argument count;
 * fireEvent looks up a view's registered event and prefixes the view handle and registered
 * parameter before handing off to callRoutine. makeString and stringText share one bounded queue
 * of owned strings.
 */
#include "cdp_engine/program_calls.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "cdp_engine/calling_convention.h"
#include "cdp_engine/view.h"

namespace cdp {
namespace {

// Hook reads are asked for in 64 KiB pieces and stop once 256 MiB have arrived.
constexpr int kReadPiece = 64 * 1024;
constexpr long long kReadLimit = 256LL * 1024 * 1024;

constexpr size_t kKeptStrings = 64;
// Owned copies of handed-out strings, oldest first; unique_ptr keeps each string's address fixed
// while the deque changes.
std::deque<std::unique_ptr<std::wstring>> keptStrings;

}  // namespace

intptr_t callRoutine(void* routine, std::initializer_list<intptr_t> words) {
  if (routine == nullptr) return 0;
  using W = intptr_t;
  const W* w = words.begin();
  // The cast must match the routine's real argument count; more than seven words call nothing and
  // answer 0.
  switch (words.size()) {
    case 0:
      return reinterpret_cast<W(CDP_API*)()>(routine)();
    case 1:
      return reinterpret_cast<W(CDP_API*)(W)>(routine)(w[0]);
    case 2:
      return reinterpret_cast<W(CDP_API*)(W, W)>(routine)(w[0], w[1]);
    case 3:
      return reinterpret_cast<W(CDP_API*)(W, W, W)>(routine)(w[0], w[1], w[2]);
    case 4:
      return reinterpret_cast<W(CDP_API*)(W, W, W, W)>(routine)(w[0], w[1], w[2], w[3]);
    case 5:
      return reinterpret_cast<W(CDP_API*)(W, W, W, W, W)>(routine)(w[0], w[1], w[2], w[3], w[4]);
    case 6:
      return reinterpret_cast<W(CDP_API*)(W, W, W, W, W, W)>(routine)(w[0], w[1], w[2], w[3], w[4], w[5]);
    case 7:
      return reinterpret_cast<W(CDP_API*)(W, W, W, W, W, W, W)>(routine)(w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
    default:
      return 0;
  }
}

intptr_t fireEvent(View& view, const std::string& registration, std::initializer_list<intptr_t> words) {
  auto found = view.events.find(registration);
  if (found == view.events.end() || found->second.routine == nullptr) return 0;
  // The view handle and the parameter take two of callRoutine's seven words, so at most five extra
  // words fit; more answer 0 without a call.
  std::vector<intptr_t> all = {view.handle, found->second.parameter};
  all.insert(all.end(), words.begin(), words.end());
  void* routine = found->second.routine;
  switch (all.size()) {
    case 2:
      return callRoutine(routine, {all[0], all[1]});
    case 3:
      return callRoutine(routine, {all[0], all[1], all[2]});
    case 4:
      return callRoutine(routine, {all[0], all[1], all[2], all[3]});
    case 5:
      return callRoutine(routine, {all[0], all[1], all[2], all[3], all[4]});
    case 6:
      return callRoutine(routine, {all[0], all[1], all[2], all[3], all[4], all[5]});
    case 7:
      return callRoutine(routine, {all[0], all[1], all[2], all[3], all[4], all[5], all[6]});
    default:
      return 0;
  }
}

bool readThroughHooks(const FileSystem& hooks, const std::string& path, std::vector<uint8_t>& bytes) {
  if (hooks.open == nullptr) return false;
  intptr_t handle = callRoutine(hooks.open, {reinterpret_cast<intptr_t>(path.c_str())});
  if (handle == 0) return false;
  // Size and read answers are cut to 32 bits; a missing size hook answers 0, which leaves only the
  // end of reads and the cap to stop the loop.
  const long long size = static_cast<int32_t>(callRoutine(hooks.size, {handle}));
  callRoutine(hooks.seek, {handle, 0, 0});
  std::vector<uint8_t> piece(kReadPiece);
  long long total = 0;
  for (;;) {
    intptr_t got =
        static_cast<int32_t>(callRoutine(hooks.read, {handle, reinterpret_cast<intptr_t>(piece.data()), kReadPiece}));
    // A zero or negative read ends the file; an answer larger than the buffer is clipped so the
    // insert stays inside piece.
    if (got <= 0) break;
    got = std::min<intptr_t>(got, kReadPiece);
    bytes.insert(bytes.end(), piece.data(), piece.data() + got);
    total += got;
    // A hook that keeps answering would otherwise never let go.
    if ((size > 0 && total >= size) || total >= kReadLimit) break;
  }
  // Close runs whatever the reads did; true is returned once open succeeded even if no bytes came,
  // and bytes is appended to rather than cleared.
  callRoutine(hooks.close, {handle});
  return true;
}

intptr_t makeString(const std::wstring& text) {
  keptStrings.push_back(std::make_unique<std::wstring>(text));
  // The 65th string frees the oldest, whose handle then resolves to "" in stringText.
  if (keptStrings.size() > kKeptStrings) keptStrings.pop_front();
  return reinterpret_cast<intptr_t>(keptStrings.back().get());
}

const wchar_t* stringText(intptr_t handle) {
  for (const auto& kept : keptStrings)
    if (reinterpret_cast<intptr_t>(kept.get()) == handle) return kept->c_str();
  return L"";
}

}  // namespace cdp
