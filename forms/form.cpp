#include "forms/form.h"

#include <commctrl.h>

#include <algorithm>

namespace forms {
namespace {

const wchar_t kFormClass[] = L"LarkspanForm";
constexpr int kIconResource = 1;

// The program's live windows, in creation order. The message loop ends when
// the last of them is gone.
std::vector<Form*>& openForms() {
  static std::vector<Form*> forms;
  return forms;
}

bool registerFormClass(WNDPROC procedure) {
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
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kFormClass;
  registered = RegisterClassExW(&windowClass) != 0;
  return registered;
}

}  // namespace

Form::Form(FormOptions options) : options_(std::move(options)) {}

Form::~Form() {
  if (window_ && IsWindow(window_)) destroy();
}

bool Form::anyOpen() { return !openForms().empty(); }

HWND Form::activeProgramWindow() {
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

bool Form::translateDialogMessage(MSG& message) {
  if (!message.hwnd) return false;
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  for (Form* form : openForms()) {
    if (form->window_ != root) continue;
    // Dialogs take Tab, Enter and Escape as dialog keys.
    if (form->modal_) {
      // The web view's Tab hook may have dispatched this key-down already, and
      // a several-line edit box then moved the focus on by itself: a Tab whose
      // window no longer has the focus has been acted on.
      HWND focus = GetFocus();
      if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && focus && message.hwnd != focus) return true;
      return IsDialogMessageW(root, &message) != FALSE;
    }
    // Any other window hands every key to the page it shows, except a Tab
    // key-down: the web view's message hook has already dispatched that one
    // from the queue, and dispatching it again would move the page's focus twice.
    return message.message == WM_KEYDOWN && message.wParam == VK_TAB;
  }
  return false;
}

bool Form::create(HWND owner) {
  if (window_) return false;
  if (!registerFormClass(&Form::procedure)) return false;
  menuBar_ = buildMenuBar();
  window_ =
      CreateWindowExW(options_.exStyle, kFormClass, wideChars(toWide(options_.caption)), options_.style, options_.x,
                      options_.y, options_.width, options_.height, owner, menuBar_, GetModuleHandleW(nullptr), this);
  if (!window_) {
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

void Form::showModal() {
  HWND owner = activeProgramWindow();
  for (Form* form : openForms()) {
    if (IsWindowEnabled(form->window_)) {
      EnableWindow(form->window_, FALSE);
      disabledWindows_.push_back(form->window_);
    }
  }
  modal_ = true;
  if (!create(owner)) {
    enableDisabledWindows();
    return;
  }
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);

  MSG message;
  while (window_ && IsWindow(window_)) {
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));  // leave the quit to the outer loop
      break;
    }
    if (got < 0) break;
    if (translateDialogMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  enableDisabledWindows();
  if (owner && IsWindow(owner)) SetActiveWindow(owner);
}

void Form::enableDisabledWindows() {
  for (HWND window : disabledWindows_) {
    if (IsWindow(window)) EnableWindow(window, TRUE);
  }
  disabledWindows_.clear();
}

void Form::destroy() {
  if (!window_) return;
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
  spec.height = std::max(spec.height, 20) + 200;
  HWND combo = createControl(window_, L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, spec);
  // The system sizes the closed box from the font; fit its selection field so
  // the box is as tall as asked. The box grows one to one with the field, but
  // not every system reads back the field height it was given, so the second
  // step corrects from what the first one measured.
  if (combo && closedHeight > 0) {
    auto closedNow = [combo] {
      RECT closed;
      GetWindowRect(combo, &closed);
      return static_cast<int>(closed.bottom - closed.top);
    };
    auto field = static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    for (int step = 0; step < 2 && field > 0 && closedNow() != closedHeight; ++step) {
      field += closedHeight - closedNow();
      if (field <= 0) break;
      SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
  }
  return combo;
}

HWND Form::addGroupBox(ControlSpec spec) { return createControl(window_, L"BUTTON", BS_GROUPBOX, spec); }

HWND Form::addCheckBox(ControlSpec spec) {
  return createControl(window_, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, spec);
}

HWND Form::addProgressBar(ControlSpec spec) { return createControl(window_, PROGRESS_CLASSW, 0, spec); }

LRESULT Form::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_NCDESTROY && window_ != nullptr) {
    LRESULT result = 0;
    if (onMessage(message, wParam, lParam, result)) return result;
  }
  switch (message) {
    case WM_COMMAND: {
      int command = LOWORD(wParam);
      if (command == IDCANCEL && modal_ && lParam == 0) {  // Escape in a dialog
        if (onCloseRequest()) destroy();
        return 0;
      }
      auto found = commands_.find(command);
      // Menu items (lParam 0) and button clicks run their handler.
      if (found != commands_.end() && (lParam == 0 || HIWORD(wParam) == BN_CLICKED)) {
        auto handler = found->second;  // a handler may destroy this form
        handler();
      }
      return 0;
    }
    case WM_ACTIVATE:
      // A dialog keeps the focus in its controls, as the dialog manager does:
      // the first tab stop when it opens, the last focused control when the
      // user comes back to it from a chooser or another program.
      if (modal_) {
        if (LOWORD(wParam) == WA_INACTIVE) {
          HWND focus = GetFocus();
          if (focus && IsChild(window_, focus)) lastFocus_ = focus;
          return 0;
        }
        if (!HIWORD(wParam)) {  // not minimised
          HWND focus =
              lastFocus_ && IsChild(window_, lastFocus_) ? lastFocus_ : GetNextDlgTabItem(window_, nullptr, FALSE);
          if (focus) {
            SetFocus(focus);
            return 0;
          }
        }
      }
      break;
    case WM_NEXTDLGCTL:
      // A several-line edit box takes every key itself and asks its dialog
      // for the next control on Tab; without this the focus stays in it.
      if (modal_) {
        HWND next =
            LOWORD(lParam) ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(window_, GetFocus(), wParam != 0);
        if (next && IsChild(window_, next)) {
          if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(next, EM_SETSEL, 0, -1);
          SetFocus(next);
        }
        return 0;
      }
      break;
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
      forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
      HWND gone = window_;
      window_ = nullptr;
      menuBar_ = nullptr;  // destroyed with the window
      LRESULT result = DefWindowProcW(gone, message, wParam, lParam);
      if (forms.empty()) PostQuitMessage(0);
      return result;
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK Form::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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
