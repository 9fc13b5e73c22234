// A top-level window of the program with its controls, menu and events.
//
//   class AboutWindow : public forms::Form {
//     void createControls() override { addButton({.text = "同  意", ...}, [this] { destroy(); }); }
//   };
//   AboutWindow window;  window.showModal();   // returns when it has been closed
//
// Place and size are the outer rectangle of the window, in pixels; controls
// are placed in client coordinates.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <vector>

#include "forms/controls.h"
#include "base/text_convert.h"

namespace forms {

struct FormOptions {
  AnsiText caption;
  int x = 50;
  int y = 50;
  int width = 400;
  int height = 300;
  DWORD style = WS_OVERLAPPEDWINDOW;
  DWORD exStyle = 0;
};

struct MenuItem {
  AnsiText text;
  std::function<void()> onSelect;  // empty: the item does nothing
};

struct Menu {
  AnsiText text;
  std::vector<MenuItem> items;
};

class Form {
 public:
  explicit Form(FormOptions options);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Loads the window as the start-up window: creates it with its controls,
  // runs the created event, shows it. False when it cannot be created.
  bool load();
  // Loads the window in dialog mode: the program's other windows are disabled
  // and the call returns when this window has been closed.
  void showModal();
  // Runs the about-to-be-destroyed event, then destroys the window.
  void destroy();

  HWND handle() const { return window_; }
  HMENU menuBar() const { return menuBar_; }
  AnsiText caption() const;
  void setCaption(const AnsiText& caption);

  // The program's windows as the runtime sees them.
  static bool anyOpen();
  static HWND activeProgramWindow();
  // Message loops ask this before dispatching a message: true when the
  // message filters or a dialog's keys have acted on it already.
  static bool translateDialogMessage(MSG& message);

 protected:
  // Builders for derived forms: menu first, then controls, then the created event.
  virtual std::vector<Menu> menus() { return {}; }
  virtual void createControls() {}
  virtual void onCreated() {}
  virtual void onClosing() {}
  // Escape in a dialog or the frame's close box: true lets the window close.
  virtual bool onCloseRequest() { return true; }
  // Any other message of the window, before the runtime's own handling:
  // true when handled, with the window procedure's answer in `result`.
  virtual bool onMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) { return false; }

  HWND addLabel(ControlSpec spec);
  HWND addButton(ControlSpec spec, std::function<void()> onClick);
  HWND addEdit(ControlSpec spec);
  HWND addMultiLineEdit(ControlSpec spec);
  HWND addComboBox(ControlSpec spec);
  HWND addGroupBox(ControlSpec spec);
  HWND addCheckBox(ControlSpec spec);
  HWND addProgressBar(ControlSpec spec);

 private:
  bool create(HWND owner);
  HMENU buildMenuBar();
  int newCommand(std::function<void()> handler);
  void enableDisabledWindows();
  // Dialog mode's own handling of a message (forms/dialog_mode.cpp); true
  // when it has answered it.
  bool handleDialogMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The program's live windows, in creation order. The message loop ends
  // when the last of them is gone.
  static std::vector<Form*>& openForms();
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  FormOptions options_;
  HWND window_ = nullptr;
  HMENU menuBar_ = nullptr;
  bool modal_ = false;
  bool closingRan_ = false;
  int nextCommand_ = 1000;  // clear of IDOK and IDCANCEL, which dialog keys send
  std::map<int, std::function<void()>> commands_;
  std::vector<HWND> disabledWindows_;
  HWND lastFocus_ = nullptr;  // dialogs: the control to give the focus back to
};

}  // namespace forms
