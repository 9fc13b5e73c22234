// The torrent window. Outer size 432 x 443 at (50, 50); controls in client
// coordinates (x, y  width x height):
//
//   +- 制作种子文件 ------------------------------------------------------+
//   | 制作文件    [ source path          88,8   304x20 ][...] 392,8  24x20 |
//   | 保存路径    [ save folder          88,32  304x20 ][...] 392,32 24x20 |
//   | 服务器列表  Tracker服务器的地址。…    88,56  304x24                  |
//   |   (dialog)  [ trackers, several lines   88,80  304x72 ]              |
//   | 注释        [ comment, several lines    88,163 304x72 ]              |
//   | 块大小      [32KB    v] 88,240 100x20   类型 [目录   v] 248,240 88x20 |
//   |             共 n 块，种子文件约 x MB           88,264 328x20          |
//   |             [ ] 制作完成后开始做种             88,288 304x20          |
//   |             [==========progress=====]          88,312 304x16          |
//   |             45%  1.2 GB / 2.6 GB  …             88,332 328x20          |
//   |             C:\…\the file being read           88,352 328x20          |
//   |             [ 制作发布文件 ] 88,380 120x25  [  关闭  ] 224,380 104x25 |
//   +--------------------------------------------------------------------+
//
// The members carry the controls' own names, so the code reads like the
// window's layout. Every opening starts from the defaults.
//
// A make runs on a thread of its own (BackgroundMake), so this window, the
// main window and its page keep painting and answering; the thread only posts
// messages here. While it runs, 制作发布文件 reads 取消, the inputs are
// disabled, and closing the window asks first and then cancels.
#include "torrent/torrent_window.h"

#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "forms/choosers.h"
#include "forms/controls.h"
#include "forms/form.h"
#include "forms/runtime.h"
#include "torrent/background_make.h"
#include "torrent/piece_advice.h"
#include "torrent/progress_text.h"

namespace {

// The source is measured this long after its box last changed.
constexpr UINT_PTR kMeasureTimer = 1;
constexpr UINT kMeasureDelayMs = 300;
constexpr int kProgressSteps = 1000;

const char* const kPieceSizes[] = {"32KB", "64KB", "128KB", "256KB", "512KB", "1024KB", "2048KB"};

// The open-file dialog as the window uses it: a kind of chooser with a filter,
// shown on demand. It has no window of its own until it is shown.
struct OpenFileDialog {
  AnsiText filter;
  AnsiText show() const { return forms::chooseOpenFile(filter); }
};

AnsiText ansi(const std::wstring& text) { return toAnsi(text.c_str()); }

class TorrentWindow : public forms::Form {
 public:
  explicit TorrentWindow(const TorrentWindowHooks& hooks)
      : Form({.caption = gbk("制作种子文件"),
              .x = 50,
              .y = 50,
              .width = 432,
              .height = 443,
              // A dialog frame: it cannot be resized, minimised or maximised.
              .style = WS_POPUP | WS_CAPTION | WS_SYSMENU,
              .exStyle = WS_EX_DLGMODALFRAME}),
        hooks_(hooks) {}

 protected:
  // Created in reading order, which is also the tab order.
  void createControls() override {
    标签1 = addLabel({.text = gbk("制作文件"), .x = 16, .y = 8, .width = 60, .height = 20});
    制作文件编辑框 = addEdit({.text = "", .x = 88, .y = 8, .width = 304, .height = 20});
    选择制作按钮 = addButton({.text = "...", .x = 392, .y = 8, .width = 24, .height = 20}, [this] { chooseSource(); });

    标签3 = addLabel({.text = gbk("保存路径"), .x = 16, .y = 32, .width = 60, .height = 20});
    保存路径编辑框 = addEdit({.text = "", .x = 88, .y = 32, .width = 304, .height = 20});
    选择保存路径按钮 =
        addButton({.text = "...", .x = 392, .y = 32, .width = 24, .height = 20}, [this] { chooseSaveFolder(); });

    标签2 = addLabel({.text = gbk("服务器列表"), .x = 16, .y = 56, .width = 60, .height = 20});
    // The separator is the ASCII ";" between full-width quotation marks.
    标签4 = addLabel(
        {.text = gbk("Tracker服务器的地址。多个服务器之间用“;”分隔。"), .x = 88, .y = 56, .width = 304, .height = 24});
    服务器列表编辑框 = addMultiLineEdit({.text = "", .x = 88, .y = 80, .width = 304, .height = 72});

    标签5 = addLabel({.text = gbk("注释"), .x = 16, .y = 160, .width = 60, .height = 20});
    注释编辑框 = addMultiLineEdit({.text = "", .x = 88, .y = 163, .width = 304, .height = 72});

    标签6 = addLabel({.text = gbk("块大小"), .x = 16, .y = 240, .width = 60, .height = 20});
    块大小组合框 = addComboBox({.text = "", .x = 88, .y = 240, .width = 100, .height = 20});
    标签7 = addLabel({.text = gbk("类型"), .x = 208, .y = 240, .width = 32, .height = 20});
    目录文件组合框 = addComboBox({.text = "", .x = 248, .y = 240, .width = 88, .height = 20});
    块数标签 = addLabel({.text = "", .x = 88, .y = 264, .width = 328, .height = 20});

    做种复选框 = addCheckBox({.text = gbk("制作完成后开始做种"), .x = 88, .y = 288, .width = 304, .height = 20});
    进度条 = addProgressBar({.text = "", .x = 88, .y = 312, .width = 304, .height = 16});
    进度标签 = addLabel({.text = "", .x = 88, .y = 332, .width = 328, .height = 20});
    当前文件标签 = addLabel({.text = "", .x = 88, .y = 352, .width = 328, .height = 20});

    制作发布文件按钮 = addButton({.text = gbk("制作发布文件"), .x = 88, .y = 380, .width = 120, .height = 25},
                                 [this] { makeOrCancel(); });
    关闭按钮 = addButton({.text = gbk("关闭"), .x = 224, .y = 380, .width = 104, .height = 25}, [this] {
      if (onCloseRequest()) destroy();
    });
  }

  void onCreated() override {
    make_ = std::make_unique<BackgroundMake>(handle());
    measure_ = std::make_unique<BackgroundMeasure>(handle());

    // Item values are makeTorrent's piece-size indexes: 2^(value + 4) KiB.
    for (int index = 1; index <= 7; ++index) forms::comboAddItem(块大小组合框, kPieceSizes[index - 1], index);
    forms::comboSelectPosition(块大小组合框, 0);

    // Item values are makeTorrent's source kinds; 文件 is listed first.
    forms::comboAddItem(目录文件组合框, gbk("文件"), kSourceFile);
    forms::comboAddItem(目录文件组合框, gbk("目录"), kSourceFolder);
    forms::comboSelectPosition(目录文件组合框, 1);

    forms::setText(保存路径编辑框, forms::runDirectory());
    SendMessageW(进度条, PBM_SETRANGE32, 0, kProgressSteps);
  }

  // The thread goes before the window does: cancelled and waited for, which
  // takes moments, since the maker looks at the cancel between buffers.
  void onClosing() override {
    make_.reset();
    measure_.reset();
  }

  // Escape, the frame's close box and 关闭: during a make, ask first.
  bool onCloseRequest() override {
    if (!make_ || !make_->running()) return true;
    if (asking_) return false;
    asking_ = true;
    int answer = forms::messageBox(gbk("正在制作种子。要停止制作并关闭窗口吗？"), gbk("制作种子"),
                                   MB_YESNO | MB_ICONQUESTION);
    asking_ = false;
    if (answer == IDYES) {
      if (!make_->running()) return true;  // it ended while the question was open
      closeWhenEnded_ = true;
      make_->cancel();
      EnableWindow(制作发布文件按钮, FALSE);
      return false;  // the window goes when the thread has ended
    }
    if (endedWhileAsking_) {
      endedWhileAsking_ = false;
      report(endedStatus_, endedMade_);
    }
    return false;
  }

  bool onMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    switch (message) {
      case BackgroundMake::kProgressMessage:
        if (make_) showProgress(make_->progress());
        return true;
      case BackgroundMake::kDoneMessage:
        makeEnded();
        return true;
      case BackgroundMeasure::kMeasuredMessage:
        measured(static_cast<unsigned>(wParam));
        return true;
      case WM_TIMER:
        if (wParam != kMeasureTimer) return false;
        KillTimer(handle(), kMeasureTimer);
        startMeasure();
        return true;
      case WM_COMMAND: {
        // Notifications that change what the piece-size advice says; the
        // form still handles the message as before.
        HWND from = reinterpret_cast<HWND>(lParam);
        int code = HIWORD(wParam);
        if ((from == 制作文件编辑框 && code == EN_CHANGE) || (from == 目录文件组合框 && code == CBN_SELCHANGE)) {
          sourceKnown_ = false;
          showAdvice();
          SetTimer(handle(), kMeasureTimer, kMeasureDelayMs, nullptr);
        } else if ((from == 块大小组合框 && code == CBN_SELCHANGE) ||
                   ((from == 服务器列表编辑框 || from == 注释编辑框) && code == EN_CHANGE)) {
          showAdvice();
        }
        return false;
      }
      default:
        return false;
    }
  }

 private:
  // 选择制作按钮: a folder or a file, after the kind chosen in 目录文件组合框.
  // Cancelling leaves the box empty.
  void chooseSource() {
    AnsiText chosen;
    if (forms::comboSelectedPosition(目录文件组合框) == 1) {
      chosen = forms::chooseFolder(gbk("选择目录"));
    } else {
      通用对话框1.filter = gbk("所有文件(*.*)|*.*");
      chosen = 通用对话框1.show();
    }
    forms::setText(制作文件编辑框, chosen);
  }

  // 选择保存路径按钮: cancelling leaves the box empty.
  void chooseSaveFolder() { forms::setText(保存路径编辑框, forms::chooseFolder(gbk("选择保存路径"))); }

  static int selectedValue(HWND combo) {
    return static_cast<int>(forms::comboItemValue(combo, forms::comboSelectedPosition(combo)));
  }

  MakeInputs inputs() const {
    return {.sourceKind = selectedValue(目录文件组合框),
            .sourcePath = forms::getText(制作文件编辑框),
            .trackerText = forms::getText(服务器列表编辑框),
            .saveFolder = forms::getText(保存路径编辑框),
            .pieceSizeIndex = selectedValue(块大小组合框),
            .comment = forms::getText(注释编辑框)};
  }

  // 制作发布文件按钮, which reads 取消 while a make runs. The boxes go to
  // makeTorrent as they stand; it judges them. The window stays open with
  // every input as it was, ready for another make.
  void makeOrCancel() {
    if (make_->running()) {
      make_->cancel();
      EnableWindow(制作发布文件按钮, FALSE);  // until the thread has stopped
      return;
    }
    MakeInputs chosen = inputs();
    if (!confirmPieceSize(chosen)) return;
    meter_ = RateMeter();
    shownFile_.clear();
    showProgress({});
    if (!make_->start(chosen)) {
      report(kTorrentHashingError, MadeTorrent());
      return;
    }
    setMaking(true);
  }

  void setMaking(bool making) {
    for (HWND input : {制作文件编辑框, 选择制作按钮, 保存路径编辑框, 选择保存路径按钮, 服务器列表编辑框, 注释编辑框,
                       块大小组合框, 目录文件组合框, 做种复选框}) {
      EnableWindow(input, making ? FALSE : TRUE);
    }
    forms::setText(制作发布文件按钮, gbk(making ? "取消" : "制作发布文件"));
    EnableWindow(制作发布文件按钮, TRUE);
    if (making) SetFocus(制作发布文件按钮);
  }

  void showProgress(const BackgroundMake::Progress& progress) {
    int64_t total = progress.totalBytes;
    int64_t hashed = progress.hashedBytes;
    int position = total > 0 ? static_cast<int>(hashed * kProgressSteps / total) : 0;
    SendMessageW(进度条, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    if (total <= 0) {
      SetWindowTextW(进度标签, L"");
      SetWindowTextW(当前文件标签, L"");
      return;
    }
    meter_.add(hashed, GetTickCount64());
    std::wstring line = percentText(hashed, total) + L"  " + sizeText(hashed) + L" / " + sizeText(total) + L"  " +
                        speedText(meter_.bytesPerSecond()) + L"  " + timeLeftText(meter_.secondsLeft(total - hashed));
    SetWindowTextW(进度标签, line.c_str());
    if (progress.currentFile != shownFile_) {
      shownFile_ = progress.currentFile;
      // Names on disk go to the label as they are, whatever code page 936 holds.
      SetWindowTextW(当前文件标签, fitted(当前文件标签, shownFile_).c_str());
    }
  }

  // The path shortened in the middle to the label's width in its own font.
  static std::wstring fitted(HWND label, const std::wstring& path) {
    RECT area;
    GetClientRect(label, &area);
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    auto widthOf = [dc](const std::wstring& text) {
      SIZE size = {};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
      return static_cast<int>(size.cx);
    };
    std::wstring shown = shortenMiddle(path, area.right - area.left, widthOf);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    return shown;
  }

  void makeEnded() {
    MadeTorrent made;
    int status = make_->finish(made);
    setMaking(false);
    if (closeWhenEnded_) {
      destroy();
      return;
    }
    if (asking_) {  // the close question is still open: it decides
      endedWhileAsking_ = true;
      endedStatus_ = status;
      endedMade_ = std::move(made);
      return;
    }
    report(status, made);
  }

  void report(int status, const MadeTorrent& made) {
    if (status == kTorrentMade) {
      SendMessageW(进度条, PBM_SETPOS, kProgressSteps, 0);
      if (SendMessageW(做种复选框, BM_GETCHECK, 0, 0) == BST_CHECKED && hooks_.seed) hooks_.seed(made);
    }
    AnsiText message = makeTorrentMessage(status);
    if (!message.empty()) forms::messageBox(message, gbk("制作种子"), MB_OK | MB_ICONINFORMATION);
  }

  // ---------------------------------------------------------- piece sizes

  void startMeasure() {
    MakeInputs now = inputs();
    measuredKind_ = now.sourceKind;
    measuredSource_ = now.sourcePath;
    sourceKnown_ = false;
    measureRequest_ = now.sourcePath.empty() ? 0 : measure_->start(now.sourceKind, now.sourcePath);
  }

  void measured(unsigned request) {
    if (request == 0 || request != measureRequest_) return;
    sourceKnown_ = measure_->result(request, source_);
    showAdvice();
  }

  // The trackers (announce and announce-list) and the comment.
  int64_t otherBytes() const {
    return static_cast<int64_t>(forms::getText(服务器列表编辑框).size()) * 2 +
           static_cast<int64_t>(forms::getText(注释编辑框).size()) + 40;
  }

  std::wstring adviceFor(int32_t pieceLength) const {
    return L"共 " + countText(pieceCountFor(source_.totalBytes, pieceLength)) + L" 块，种子文件约 " +
           sizeText(torrentBytesFor(source_, pieceLength, otherBytes()));
  }

  void showAdvice() {
    int32_t pieceLength = pieceLengthForIndex(selectedValue(块大小组合框));
    if (!sourceKnown_ || pieceLength == 0) {
      SetWindowTextW(块数标签, L"");
      return;
    }
    SetWindowTextW(块数标签, adviceFor(pieceLength).c_str());
  }

  // Over kAdvisedMaxPieces pieces or a .torrent over kAdvisedMaxTorrentBytes:
  // asks, offering the smallest listed size within both. False: do not make.
  bool confirmPieceSize(MakeInputs& chosen) {
    int32_t pieceLength = pieceLengthForIndex(chosen.pieceSizeIndex);
    if (!sourceKnown_ || pieceLength == 0 || chosen.sourceKind != measuredKind_ ||
        chosen.sourcePath != measuredSource_ || withinAdvisedLimits(source_, pieceLength, otherBytes())) {
      return true;
    }
    int advised = advisedPieceSizeIndex(source_, otherBytes());
    std::wstring chosenName = wideChars(toWide(kPieceSizes[chosen.pieceSizeIndex - 1]));
    std::wstring advisedName = wideChars(toWide(kPieceSizes[advised - 1]));
    std::wstring text = L"按所选块大小（" + chosenName + L"），" + adviceFor(pieceLength) +
                        L"。超过 100,000 块或 4 MB 的种子，很多客户端难以处理，也无法通过磁力链接获取。\r\n\r\n";
    int answer;
    if (advised > chosen.pieceSizeIndex) {
      text += L"改用 " + advisedName + L"（" + adviceFor(pieceLengthForIndex(advised)) + L"）吗？\r\n\r\n是：改用 " +
              advisedName + L"；否：仍用 " + chosenName + L"；取消：不制作。";
      answer = forms::messageBox(ansi(text), gbk("制作种子"), MB_YESNOCANCEL | MB_ICONQUESTION);
    } else {
      text += L"已没有更大的块大小可选。仍要制作吗？";
      answer = forms::messageBox(ansi(text), gbk("制作种子"), MB_OKCANCEL | MB_ICONQUESTION) == IDOK ? IDNO : IDCANCEL;
    }
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) {
      forms::comboSelectPosition(块大小组合框, advised - 1);
      chosen.pieceSizeIndex = advised;
      showAdvice();
    }
    return true;
  }

  TorrentWindowHooks hooks_;
  std::unique_ptr<BackgroundMake> make_;
  std::unique_ptr<BackgroundMeasure> measure_;
  RateMeter meter_;
  std::wstring shownFile_;
  bool asking_ = false;
  bool closeWhenEnded_ = false;
  bool endedWhileAsking_ = false;
  int endedStatus_ = 0;
  MadeTorrent endedMade_;

  unsigned measureRequest_ = 0;
  bool sourceKnown_ = false;
  int measuredKind_ = -1;
  AnsiText measuredSource_;
  SourceMeasure source_;

  HWND 标签1 = nullptr;
  HWND 制作文件编辑框 = nullptr;
  HWND 选择制作按钮 = nullptr;
  HWND 标签3 = nullptr;
  HWND 保存路径编辑框 = nullptr;
  HWND 选择保存路径按钮 = nullptr;
  HWND 标签2 = nullptr;
  HWND 标签4 = nullptr;
  HWND 服务器列表编辑框 = nullptr;
  OpenFileDialog 通用对话框1;
  HWND 标签5 = nullptr;
  HWND 注释编辑框 = nullptr;
  HWND 标签6 = nullptr;
  HWND 块大小组合框 = nullptr;
  HWND 标签7 = nullptr;
  HWND 目录文件组合框 = nullptr;
  HWND 块数标签 = nullptr;
  HWND 做种复选框 = nullptr;
  HWND 进度条 = nullptr;
  HWND 进度标签 = nullptr;
  HWND 当前文件标签 = nullptr;
  HWND 制作发布文件按钮 = nullptr;
  HWND 关闭按钮 = nullptr;
};

}  // namespace

void showTorrentWindow(const TorrentWindowHooks& hooks) {
  TorrentWindow window(hooks);
  window.showModal();
}
