// The torrent window. Outer size 432 x 335 at (50, 50); controls in client
// coordinates (x, y  width x height):
//
//   +- 制作种子文件 ------------------------------------------------------+
//   | 制作文件    [ source path          88,8   304x20 ][...] 392,8  24x20 |
//   | 保存路径    [ save folder          88,32  304x20 ][...] 392,32 24x20 |
//   | 服务器列表  Tracker服务器的地址。…    88,56  304x24                  |
//   |   (dialog)  [ trackers, several lines   88,80  304x72 ]              |
//   | 注释        [ comment, several lines    88,163 304x72 ]              |
//   | 块大小      [32KB    v] 88,240 100x20   类型 [目录   v] 248,240 88x20 |
//   |             [ 制作发布文件 ] 88,272 120x25  [  关闭  ] 224,272 104x25 |
//   +--------------------------------------------------------------------+
//
// The members carry the controls' own names, so the code reads like the
// window's layout. The window keeps no state beyond its controls: every
// opening starts from the defaults.
#include "torrent/torrent_window.h"

#include "forms/choosers.h"
#include "forms/controls.h"
#include "forms/form.h"
#include "forms/runtime.h"
#include "torrent/make_torrent.h"

namespace {

// The open-file dialog as the window uses it: a kind of chooser with a filter,
// shown on demand. It has no window of its own until it is shown.
struct OpenFileDialog {
  AnsiText filter;
  AnsiText show() const { return forms::chooseOpenFile(filter); }
};

class TorrentWindow : public forms::Form {
 public:
  TorrentWindow()
      : Form({.caption = gbk("制作种子文件"),
              .x = 50,
              .y = 50,
              .width = 432,
              .height = 335,
              // A dialog frame: it cannot be resized, minimised or maximised.
              .style = WS_POPUP | WS_CAPTION | WS_SYSMENU,
              .exStyle = WS_EX_DLGMODALFRAME}) {}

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

    制作发布文件按钮 = addButton({.text = gbk("制作发布文件"), .x = 88, .y = 272, .width = 120, .height = 25},
                                 [this] { makeTorrentFromInputs(); });
    关闭按钮 = addButton({.text = gbk("关闭"), .x = 224, .y = 272, .width = 104, .height = 25}, [this] { destroy(); });
  }

  void onCreated() override {
    // Item values are makeTorrent's piece-size indexes: 2^(value + 4) KiB.
    const char* const pieceSizes[] = {"32KB", "64KB", "128KB", "256KB", "512KB", "1024KB", "2048KB"};
    for (int index = 1; index <= 7; ++index) forms::comboAddItem(块大小组合框, pieceSizes[index - 1], index);
    forms::comboSelectPosition(块大小组合框, 0);

    // Item values are makeTorrent's source kinds; 文件 is listed first.
    forms::comboAddItem(目录文件组合框, gbk("文件"), kSourceFile);
    forms::comboAddItem(目录文件组合框, gbk("目录"), kSourceFolder);
    forms::comboSelectPosition(目录文件组合框, 1);

    forms::setText(保存路径编辑框, forms::runDirectory());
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

  // 制作发布文件按钮: the boxes go to makeTorrent as they stand; it judges them.
  // The window stays open with every input as it was, ready for another make.
  void makeTorrentFromInputs() {
    auto selectedValue = [](HWND combo) {
      return static_cast<int>(forms::comboItemValue(combo, forms::comboSelectedPosition(combo)));
    };
    int status =
        makeTorrent(selectedValue(目录文件组合框), forms::getText(制作文件编辑框), forms::getText(服务器列表编辑框),
                    forms::getText(保存路径编辑框), selectedValue(块大小组合框), forms::getText(注释编辑框));
    AnsiText message = makeTorrentMessage(status);
    if (!message.empty()) forms::messageBox(message, gbk("制作种子"), MB_OK | MB_ICONINFORMATION);
  }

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
  HWND 制作发布文件按钮 = nullptr;
  HWND 关闭按钮 = nullptr;
};

}  // namespace

void showTorrentWindow() {
  TorrentWindow window;
  window.showModal();
}
