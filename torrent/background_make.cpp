/*
 * Runs a torrent make, or the measuring of a source, on a thread of its own and reports back only
 * by posting messages to a window. During a make, the observer's progress callback stores the
 * latest figures under a lock. It posts kProgressMessage at most every 100 ms, and only when no
 * earlier progress message is still unread; progress() reopens that gate. kDoneMessage is followed
 * by finish(), which joins the thread and moves the result out. Measure requests are numbered, so
 * result() rejects a message left over from an earlier request.
 */
#include "torrent/background_make.h"

namespace {

// The GUI is told at most this often; the make reports after every buffer.
constexpr uint64_t kProgressEveryMs = 100;

}  // namespace

// Shared by the owner and the thread: the thread's lambda holds its own shared_ptr copy, so the
// state outlives whichever side lets go first.
struct BackgroundMake::State {
  MakeInputs inputs;
  MakeObserver observer;
  std::mutex lock;
  Progress progress;               // under lock
  // True while a progress message is posted and not yet read through progress().
  std::atomic<bool> progressPosted{false};
  std::atomic<uint64_t> lastPostMs{0};
  int status = kTorrentHashingError;  // written by the thread before it posts kDoneMessage
  MadeTorrent made;
};

BackgroundMake::~BackgroundMake() {
  if (!thread_.joinable()) return;
  state_->observer.cancel = true;
  thread_.join();
}

bool BackgroundMake::start(const MakeInputs& inputs) {
  if (thread_.joinable()) return false;
  auto state = std::make_shared<State>();
  state->inputs = inputs;
  HWND window = window_;
  // The callback keeps a raw pointer, because it is stored inside the State it points to, and a
  // shared_ptr there would keep the State alive forever.
  State* raw = state.get();
  state->observer.onProgress = [raw, window](int64_t hashed, int64_t total, const std::wstring& file) {
    uint64_t now = GetTickCount64();
    {
      std::lock_guard<std::mutex> hold(raw->lock);
      raw->progress.hashedBytes = hashed;
      raw->progress.totalBytes = total;
      if (raw->progress.currentFile != file) raw->progress.currentFile = file;
    }
    // One message waiting at a time, and not more often than the eye needs.
    if (now - raw->lastPostMs.load() < kProgressEveryMs || raw->progressPosted.exchange(true)) return;
    raw->lastPostMs = now;
    PostMessageW(window, kProgressMessage, 0, 0);
  };
  try {
    thread_ = std::thread([state, window] {
      const MakeInputs& in = state->inputs;
      state->status = makeTorrent(in.sourceKind, in.sourcePath, in.trackerText, in.saveFolder, in.pieceSizeIndex,
                                  in.comment, &state->observer, &state->made);
      // Posted after status and made are written; finish reads them only after joining.
      PostMessageW(window, kDoneMessage, 0, 0);
    });
  } catch (...) {
    return false;
  }
  state_ = std::move(state);
  return true;
}

void BackgroundMake::cancel() {
  if (state_) state_->observer.cancel = true;
}

BackgroundMake::Progress BackgroundMake::progress() {
  if (!state_) return Progress();
  // Cleared before reading, so an update that arrives during the read can post a new message
  // instead of going unseen.
  state_->progressPosted = false;
  std::lock_guard<std::mutex> hold(state_->lock);
  return state_->progress;
}

int BackgroundMake::finish(MadeTorrent& made) {
  // A thread not yet collected stays joinable, so start() refuses another make until finish has
  // run.
  if (!thread_.joinable()) return kTorrentHashingError;
  thread_.join();
  made = std::move(state_->made);
  int status = state_->status;
  // Reset so that cancel and progress do nothing until the next start.
  state_.reset();
  return status;
}

struct BackgroundMeasure::State {
  std::atomic<bool> cancel{false};
  bool measured = false;  // written by the thread before it posts
  SourceMeasure measure;
};

BackgroundMeasure::~BackgroundMeasure() { stop(); }

void BackgroundMeasure::stop() {
  if (!thread_.joinable()) return;
  state_->cancel = true;
  thread_.join();
}

unsigned BackgroundMeasure::start(int sourceKind, const AnsiText& sourcePath) {
  stop();
  // Numbers start at 1, so 0 can mean the thread did not start.
  unsigned request = ++requests_;
  auto state = std::make_shared<State>();
  HWND window = window_;
  try {
    thread_ = std::thread([state, window, request, sourceKind, sourcePath] {
      state->measured = measureSource(sourceKind, sourcePath, state->measure, &state->cancel);
      // A cancelled measure posts nothing. A message from an earlier request that was posted
      // before the cancel can still arrive, carrying its old number.
      if (!state->cancel) PostMessageW(window, kMeasuredMessage, request, 0);
    });
  } catch (...) {
    return 0;
  }
  state_ = std::move(state);
  return request;
}

bool BackgroundMeasure::result(unsigned request, SourceMeasure& measure) {
  // With requests 3 and then 4 started, a late message carrying 3 fails here; calling again with
  // the same number also fails, since the thread has already been joined.
  if (request != requests_ || !thread_.joinable()) return false;
  thread_.join();
  measure = state_->measure;
  return state_->measured;
}
