/*
 * Runs each program window as a Form. One window class shared by all forms sends every message
 * through procedure to the form kept in the window's user data. handleMessage offers it to the
 * derived form's onMessage, then to dialog-mode handling, then to the command table and default
 * processing. create builds the menu bar, then the window, then the controls, and destroy runs
 * onClosing once before the window goes. A static list holds the live forms, and the last to reach
 * WM_NCDESTROY posts the quit that ends the outer loop.
 */
#include "forms/form.h"

#include <commctrl.h>

#include <algorithm>

namespace forms {
namespace {

const wchar_t kFormClass[] = L"LarkspanForm";
constexpr int kIconResource = 1;

bool registerFormClass(WNDPROC procedure) {
  // The class is registered once per process; a failed registration leaves the flag false, so the
  // next create tries again.
  static bool registered = false;
  if (registered) return true;
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_DBLCLKS;  // the web view wants double-clicks as such
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // A class background of a system colour index plus one names that system colour rather than a
  // brush handle.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kFormClass;
  registered = RegisterClassExW(&windowClass) != 0;
  return registered;
}

}  // namespace

std::vector<Form*>& Form::openForms() {
  static std::vector<Form*> forms;
  return forms;
}

Form::Form(FormOptions options) : options_(std::move(options)) {}

Form::~Form() {
  if (window_ && IsWindow(window_)) destroy();
}

bool Form::anyOpen() { return !openForms().empty(); }

HWND Form::activeProgramWindow() {
  // The active window is returned only when it belongs to a form, so another program's active
  // window is never answered.
  HWND active = GetActiveWindow();
  for (Form* form : openForms()) {
    if (form->window_ == active) return active;
  }
  // The newest enabled window: a modal window sits on top of its opener.
  auto& forms = openForms();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
    if (IsWindowEnabled((*it)->window_)) return (*it)->window_;
  }
  return nullptr;
}

bool Form::create(HWND owner) {
  // A form makes its window only once; a second create, load or showModal while the window lives
  // fails.
  if (window_) return false;
  if (!registerFormClass(&Form::procedure)) return false;
  menuBar_ = buildMenuBar();
  // Passing this as the creation parameter lets procedure bind the form to the window at
  // WM_NCCREATE, before WM_CREATE and before the controls are made.
  window_ =
      CreateWindowExW(options_.exStyle, kFormClass, wideChars(toWide(options_.caption)), options_.style, options_.x,
                      options_.y, options_.width, options_.height, owner, menuBar_, GetModuleHandleW(nullptr), this);
  if (!window_) {
    // The menu belongs to the window only once the window exists, so it is freed here when
    // creation fails.
    if (menuBar_) DestroyMenu(menuBar_);
    menuBar_ = nullptr;
    return false;
  }
  createControls();
  onCreated();
  return true;
}

bool Form::load() {
  if (!create(nullptr)) return false;
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
  return true;
}

void Form::destroy() {
  if (!window_) return;
  // closingRan_ keeps onClosing to a single run, whether destroy or WM_DESTROY comes first.
  if (!closingRan_) {
    closingRan_ = true;
    onClosing();
  }
  // The opener is enabled before this window goes, so the system hands the
  // activation back to it rather than to another program.
  enableDisabledWindows();
  DestroyWindow(window_);
  // A nested modal loop waits in GetMessage; wake it so it sees the window is gone.
  PostMessageW(nullptr, WM_NULL, 0, 0);
}

// Before the window exists or after it is gone, the caption from the options is returned.
AnsiText Form::caption() const { return window_ ? getText(window_) : options_.caption; }

void Form::setCaption(const AnsiText& caption) {
  options_.caption = caption;
  if (window_) setText(window_, caption);
}

HMENU Form::buildMenuBar() {
  std::vector<Menu> bar = menus();
  if (bar.empty()) return nullptr;
  HMENU menuBar = CreateMenu();
  for (Menu& menu : bar) {
    HMENU popup = CreatePopupMenu();
    for (MenuItem& item : menu.items) {
      // Each item takes the next command id even without a handler, so ids follow item order; with
      // nextCommand_ at 1000, a first menu of two items gets 1000 and 1001.
      int command = newCommand(std::move(item.onSelect));
      AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(command), wideChars(toWide(item.text)));
    }
    AppendMenuW(menuBar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), wideChars(toWide(menu.text)));
  }
  return menuBar;
}

int Form::newCommand(std::function<void()> handler) {
  int command = nextCommand_++;
  if (handler) commands_[command] = std::move(handler);
  return command;
}

HWND Form::addLabel(ControlSpec spec) { return createControl(window_, L"STATIC", SS_LEFT | SS_NOPREFIX, spec); }

HWND Form::addButton(ControlSpec spec, std::function<void()> onClick) {
  // The button's id is its command, so its click reaches the command table through WM_COMMAND with
  // BN_CLICKED.
  spec.id = newCommand(std::move(onClick));
  return createControl(window_, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, spec);
}

HWND Form::addEdit(ControlSpec spec) {
  HWND edit = createControl(window_, L"EDIT", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, spec);
  return edit;
}

HWND Form::addMultiLineEdit(ControlSpec spec) {
  return createControl(window_, L"EDIT",
                       ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, spec);
}

HWND Form::addComboBox(ControlSpec spec) {
  // The height given is the closed box; the list drops below it.
  int closedHeight = spec.height;
  // Example: a height of 24 creates the window 224 tall, room for the dropped list, and the closed
  // box is then fitted to 24. A zero or negative height gives 220 and keeps the system's own
  // closed height.
  spec.height = std::max(spec.height, 20) + 200;
  HWND combo = createControl(window_, L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, spec);
  if (combo && closedHeight > 0) fitClosedComboHeight(combo, closedHeight);
  return combo;
}

HWND Form::addGroupBox(ControlSpec spec) { return createControl(window_, L"BUTTON", BS_GROUPBOX, spec); }

HWND Form::addCheckBox(ControlSpec spec) {
  return createControl(window_, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, spec);
}

HWND Form::addProgressBar(ControlSpec spec) { return createControl(window_, PROGRESS_CLASSW, 0, spec); }

LRESULT Form::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // onMessage never sees WM_NCDESTROY, so the unlinking below always runs.
  if (message != WM_NCDESTROY && window_ != nullptr) {
    LRESULT result = 0;
    if (onMessage(message, wParam, lParam, result)) return result;
  }
  // In a dialog, Escape, activation and WM_NEXTDLGCTL are answered before the command table, and
  // such a message returns 0.
  if (modal_ && handleDialogMessage(message, wParam, lParam)) return 0;
  switch (message) {
    case WM_COMMAND: {
      int command = LOWORD(wParam);
      auto found = commands_.find(command);
      // Menu items (lParam 0) and button clicks run their handler.
      if (found != commands_.end() && (lParam == 0 || HIWORD(wParam) == BN_CLICKED)) {
        auto handler = found->second;  // a handler may destroy this form
        handler();
      }
      return 0;
    }
    case WM_CLOSE:
      if (onCloseRequest()) destroy();
      return 0;
    case WM_DESTROY:
      // Destroyed some other way than destroy(): the event still runs first.
      if (!closingRan_) {
        closingRan_ = true;
        onClosing();
      }
      break;
    case WM_NCDESTROY: {
      auto& forms = openForms();
      // The form leaves the list before default processing and before the quit, so anyOpen and
      // activeProgramWindow no longer count it.
      forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
      HWND gone = window_;
      window_ = nullptr;
      menuBar_ = nullptr;  // destroyed with the window
      // window_ is already null here, so the saved handle is the one passed on.
      LRESULT result = DefWindowProcW(gone, message, wParam, lParam);
      // Only the last form posts the quit; a nested modal loop that receives it posts it again for
      // the outer loop.
      if (forms.empty()) PostQuitMessage(0);
      return result;
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK Form::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE carries the creation parameter; binding here lets every later message, WM_CREATE
  // included, reach the form. Earlier messages, and those of a window whose form has let go of it,
  // get default processing.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* form = static_cast<Form*>(create->lpCreateParams);
    form->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    openForms().push_back(form);
  }
  auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!form || form->window_ != window) return DefWindowProcW(window, message, wParam, lParam);
  return form->handleMessage(message, wParam, lParam);
}

}  // namespace forms
