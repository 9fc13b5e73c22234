// The About window, opened from 帮助 > 关于.
//
//   +- 关于程序 By Wrenfold ------------- 345 x 258 at (50, 50) -+
//   |   程序名: Larkspan                    label (29, 16) 250x48 |
//   |                                                             |
//   |   版本号: 1.0.0                                             |
//   |  +- 免责声明 ------------------- group box (24, 72) 291x112 |
//   |  |   the disclaimer, a label inside the group box          | |
//   |  +---------------------------------------------------------+ |
//   |              [ 同  意 ]           button (121, 192) 96x32   |
//   +-------------------------------------------------------------+
#include "app/about_window.h"

#include "forms/controls.h"
#include "forms/form.h"

namespace {

// Begins with a line break; each paragraph is indented by four blanks.
const char kDisclaimer[] =
    "\r\n"
    "    本程序只是独立下载引擎 aria2 的操作界面，自身不提供任何下载内容。\r\n"
    "    下载什么由使用者自行决定并承担责任，请尊重著作权，遵守当地法律。\r\n"
    "    本软件按原样提供，不附带任何明示或默示的担保。";

class AboutWindow : public forms::Form {
 public:
  AboutWindow()
      : Form({.caption = gbk("关于程序 By Wrenfold"),
              .x = 50,
              .y = 50,
              .width = 345,
              .height = 258,
              .style = WS_POPUP | WS_CAPTION | WS_SYSMENU}) {}

 protected:
  void createControls() override {
    addLabel({.text = gbk("程序名: Larkspan\r\n\r\n版本号: 1.0.0"), .x = 29, .y = 16, .width = 250, .height = 48});
    HWND group = addGroupBox({.text = gbk("免责声明"), .x = 24, .y = 72, .width = 291, .height = 112});
    // Inside the group box, below its title, in the group box's coordinates.
    forms::createControl(group, L"STATIC", SS_LEFT | SS_NOPREFIX,
                         {.text = gbk(kDisclaimer), .x = 10, .y = 14, .width = 273, .height = 94});
    addButton({.text = gbk("同  意"), .x = 121, .y = 192, .width = 96, .height = 32}, [this] { destroy(); });
  }
};

}  // namespace

void showAboutWindow() {
  AboutWindow window;
  window.showModal();
}
