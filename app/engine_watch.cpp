/*
 * Decides from tick times alone. started opens a grace period, tick counts looks in a row that
 * find no engine, and each restart either uses up a pending page request or is counted against the
 * window.
 */
#include "app/engine_watch.h"

#include <algorithm>

void EngineWatch::started(uint32_t now) {
  hasStarted_ = true;
  lastStart_ = now;
  misses_ = 0;
}

size_t EngineWatch::restartsInWindow(uint32_t now) {
  // Unsigned differences stay right across the clock's wrap.
  restarts_.erase(std::remove_if(restarts_.begin(), restarts_.end(), [&](uint32_t at) { return now - at >= kWindowMs; }),
                  restarts_.end());
  return restarts_.size();
}

void EngineWatch::restartRequested(uint32_t now) {
  requested_ = true;
  requestedAt_ = now;
  misses_ = 0;
}

void EngineWatch::tick(uint32_t now) {
  // A request older than 30 s is dropped, so a later disappearance counts as a crash.
  if (requested_ && now - requestedAt_ >= kRequestWaitMs) requested_ = false;  // the old engine never went
  if (hasStarted_ && now - lastStart_ < kStartGraceMs) return;
  if (actions_.alive()) {
    misses_ = 0;
    reportedStop_ = false;
    return;
  }
  if (++misses_ < 2) return;

  if (requested_) {
    requested_ = false;
  } else if (restartsInWindow(now) >= kRestartsPerWindow) {
    if (!reportedStop_) actions_.report(EngineReport::stoppedRepeatedly);
    reportedStop_ = true;
    return;
  } else {
    restarts_.push_back(now);
  }
  actions_.start();
  started(now);
  reportedStop_ = false;
  actions_.report(EngineReport::restarting);
}
