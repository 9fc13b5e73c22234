#include "app/engine_watch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A scripted engine: alive or not, and a record of starts and reports.
struct FakeEngine {
  bool running = false;
  bool staysUp = true;  // false: a started engine dies at once
  int starts = 0;
  std::vector<EngineReport> reports;

  EngineWatchActions actions() {
    return {.alive = [this] { return running; },
            .start = [this] {
              ++starts;
              running = staysUp;
            },
            .report = [this](EngineReport r) { reports.push_back(r); }};
  }
};

TEST(EngineWatch, RunningEngineIsLeftAlone) {
  FakeEngine engine;
  engine.running = true;
  EngineWatch watch(engine.actions());
  for (uint32_t t = 0; t < 60000; t += 2000) watch.tick(t);
  EXPECT_EQ(engine.starts, 0);
  EXPECT_TRUE(engine.reports.empty());
}

TEST(EngineWatch, GoneEngineIsStartedAfterTwoLooksAndOnlyOnce) {
  FakeEngine engine;
  engine.running = true;
  EngineWatch watch(engine.actions());
  watch.tick(0);
  engine.running = false;
  watch.tick(2000);
  EXPECT_EQ(engine.starts, 0);  // one look is not enough
  watch.tick(4000);
  EXPECT_EQ(engine.starts, 1);
  EXPECT_EQ(engine.reports, std::vector<EngineReport>{EngineReport::restarting});
  for (uint32_t t = 6000; t < 30000; t += 2000) watch.tick(t);
  EXPECT_EQ(engine.starts, 1);  // never a second engine beside the first
}

TEST(EngineWatch, NoLookInTheFirstSecondsAfterAStart) {
  FakeEngine engine;  // not running: the new engine has not opened its port yet
  EngineWatch watch(engine.actions());
  watch.started(0);
  watch.tick(1000);
  watch.tick(2000);
  watch.tick(2900);
  EXPECT_EQ(engine.starts, 0);
}

TEST(EngineWatch, CrashLoopStopsAfterThreeRestartsAndSaysSoOnce) {
  FakeEngine engine;
  engine.staysUp = false;
  EngineWatch watch(engine.actions());
  watch.started(0);
  uint32_t t = 0;
  for (; t < 120000; t += 2000) watch.tick(t);
  EXPECT_EQ(engine.starts, 3);
  std::vector<EngineReport> expected(3, EngineReport::restarting);
  expected.push_back(EngineReport::stoppedRepeatedly);
  EXPECT_EQ(engine.reports, expected);
  EXPECT_TRUE(watch.gaveUp());

  // Five minutes after the first of them (at 6 s), one more try is allowed.
  for (; t < 5 * 60 * 1000 + 5000; t += 2000) watch.tick(t);
  EXPECT_EQ(engine.starts, 3);
  for (; t < 5 * 60 * 1000 + 8000; t += 2000) watch.tick(t);
  EXPECT_EQ(engine.starts, 4);
}

TEST(EngineWatch, AskedRestartIsNotCountedAsACrash) {
  FakeEngine engine;
  engine.running = true;
  EngineWatch watch(engine.actions());
  uint32_t t = 0;
  for (int round = 0; round < 5; ++round) {
    watch.restartRequested(t);
    watch.tick(t += 1000);  // the old engine still shuts down
    EXPECT_EQ(engine.starts, round);
    engine.running = false;
    watch.tick(t += 1000);
    watch.tick(t += 1000);
    EXPECT_EQ(engine.starts, round + 1);
    t += 4000;
  }
  EXPECT_FALSE(watch.gaveUp());
  EXPECT_EQ(watch.restartsInWindow(t), 0u);
}

TEST(EngineWatch, ClockWrapKeepsCounting) {
  FakeEngine engine;
  engine.staysUp = false;
  EngineWatch watch(engine.actions());
  uint32_t t = 0xFFFFFFFFu - 10000;  // GetTickCount wraps after 49.7 days
  watch.started(t);
  for (int i = 0; i < 40; ++i, t += 2000) watch.tick(t);
  EXPECT_EQ(engine.starts, 3);
  EXPECT_TRUE(watch.gaveUp());
}

}  // namespace
