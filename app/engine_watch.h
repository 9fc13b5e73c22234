// The decisions of the engine watcher, apart from the clock, the process list
// and the port, so they can be tested on their own.
//
//   EngineWatch watch(actions);      // actions: alive(), start(), report()
//   every tick: watch.tick(now);     // starts the engine again when it is gone
//   page asks:  watch.restartRequested(now);
//
// An engine counts as gone after two looks in a row find none (one look can
// fall between a port closing and a process ending), and never within the
// first seconds after a start, while a new engine opens its port. At most
// three restarts in five minutes; after that the watcher reports that the
// engine keeps stopping, once per stop, and starts it again only when the
// oldest of those restarts is five minutes old. A restart the page asked for
// (it shut the engine down itself, to let it read a new secret) is not counted.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

enum class EngineReport {
  restarting,          // gone; started again
  stoppedRepeatedly,   // gone too often; not started again for now
};

struct EngineWatchActions {
  std::function<bool()> alive;
  std::function<void()> start;
  std::function<void(EngineReport)> report;
};

class EngineWatch {
 public:
  static constexpr uint32_t kStartGraceMs = 3000;
  static constexpr uint32_t kWindowMs = 5 * 60 * 1000;
  static constexpr size_t kRestartsPerWindow = 3;
  // A requested restart waits this long for the old engine to go.
  static constexpr uint32_t kRequestWaitMs = 30000;

  explicit EngineWatch(EngineWatchActions actions) : actions_(std::move(actions)) {}

  // The engine was started (at start-up): no look for a while.
  void started(uint32_t now);
  // One look. Times are milliseconds of a clock that may wrap.
  void tick(uint32_t now);
  // The page shut the engine down and wants it back.
  void restartRequested(uint32_t now);

  bool gaveUp() const { return reportedStop_; }
  size_t restartsInWindow(uint32_t now);

 private:
  EngineWatchActions actions_;
  bool hasStarted_ = false;
  uint32_t lastStart_ = 0;
  int misses_ = 0;
  bool requested_ = false;
  uint32_t requestedAt_ = 0;
  bool reportedStop_ = false;
  std::vector<uint32_t> restarts_;  // times of the counted restarts in the window
};
