#include "platform/form.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "catalogue/fatal_error.h"
#include "platform/control.h"
#include "platform/internal/fatal_report.h"
#include "platform/internal/geometry.h"
#include "platform/win32/win32_access.h"
#include "platform/win32/win32_form.h"
#include "platform/win32/win32_geometry.h"
#include "platform/win32/win32_text.h"

namespace tolvarn::platform {

namespace {

constexpr wchar_t kClassName[] = L"TolvarnForm";
// The program's icon, where it has one built in.
constexpr int kIconResource = 1;
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void RegisterFormClass() {
  static const bool registered = [] {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof(type);
    type.lpfnWndProc = &FormProcedure;
    type.hInstance = instance;
    type.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource),
                                               IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    type.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource),
                                                 IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    if (type.hIcon == nullptr) {
      type.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    }
    type.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    type.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    type.lpszClassName = kClassName;
    return RegisterClassExW(&type) != 0;
  }();
  if (!registered) {
    throw FatalError(ErrorKind::OutOfMemory, "the form's window class cannot be registered");
  }
}

Form::Native* NativeOf(HWND window) {
  return reinterpret_cast<Form::Native*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

HFONT MessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    if (HFONT font = CreateFontIndirectW(&metrics.lfMessageFont)) {
      return font;
    }
  }
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return SIZE{client.right - client.left, client.bottom - client.top};
}

// The outer size of a window whose client area is `client`, in device pixels, under a
// menu bar of one row.
SIZE OuterSize(SIZE client) {
  RECT outer{0, 0, client.cx, client.cy};
  AdjustWindowRectEx(&outer, kStyle, TRUE, kExStyle);
  return SIZE{outer.right - outer.left, outer.bottom - outer.top};
}

// Gives the window the client size wanted, in device pixels, whatever its frame and menu
// bar take, and lays its frame out again: the menu bar's height is known only once it is
// in place, and a narrow window wraps it onto more rows.
void FitClientArea(HWND window, SIZE wanted) {
  const SIZE outer = OuterSize(wanted);
  SetWindowPos(window, nullptr, 0, 0, outer.cx, outer.cy,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const SIZE got = ClientSize(window);
  if (got.cx != wanted.cx || got.cy != wanted.cy) {
    SetWindowPos(window, nullptr, 0, 0, outer.cx + wanted.cx - got.cx,
                 outer.cy + wanted.cy - got.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

bool IsLabel(HWND control) {
  wchar_t name[16] = {};
  GetClassNameW(control, name, static_cast<int>(std::size(name)));
  return lstrcmpiW(name, L"Static") == 0;
}

FormExtent ExtentOf(HWND window) {
  const SIZE size = ClientSize(window);
  return {size.cx, size.cy, IsIconic(window) != FALSE, IsZoomed(window) != FALSE, false};
}

LRESULT HandleMessage(Form::Native& form, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = form.window;
  switch (message) {
    case WM_SIZE:
      form.notifications.raiseSizeOnChange(ExtentOf(form.window));
      return 0;
    case WM_COMMAND:
      // Menu items only; IDOK and IDCANCEL from the keyboard and the menu bar's own item
      // of an empty menu have no handler.
      if (HIWORD(wParam) == 0 && lParam == 0 && LOWORD(wParam) >= Form::Native::kFirstCommand) {
        const std::size_t slot = LOWORD(wParam) - Form::Native::kFirstCommand;
        if (slot < form.commands.size() && form.commands[slot]) {
          // A copy: the handler may add or remove commands.
          const std::function<void()> command = form.commands[slot];
          command();
        }
      }
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // A scroll bar control reports its user's steps here; they go back to the control,
      // whose own procedure acts on them.
      if (lParam != 0) {
        return SendMessageW(reinterpret_cast<HWND>(lParam), message, wParam, lParam);
      }
      break;
    case WM_CTLCOLORSTATIC: {
      HWND control = reinterpret_cast<HWND>(lParam);
      if (!IsLabel(control)) {
        break;
      }
      // The status line has the colours of a text field.
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_ACTIVATE:
      // As a dialog does: the focus leaves with the window and comes back to where it was.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window, focus)) {
          form.lastFocus = focus;
        }
      }
      break;
    case WM_SETFOCUS: {
      HWND target = form.lastFocus;
      if (target == nullptr || !IsWindow(target) || !IsChild(window, target)) {
        target = form.tabOrder.empty() ? nullptr : form.tabOrder.front();
      }
      if (target != nullptr) {
        SetFocus(target);
      }
      return 0;
    }
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_DESTROY:
      // The user closed the window: the program ends. A form destroyed by its owner ends
      // nothing.
      if (!form.destroying) {
        PostQuitMessage(0);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* form =
        static_cast<Form::Native*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  Form::Native* form = NativeOf(window);
  if (form == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return HandleMessage(*form, message, wParam, lParam);
}

}  // namespace

UINT Form::Native::addCommand(std::function<void()> handler) {
  auto free = std::find_if(commands.begin(), commands.end(),
                           [](const std::function<void()>& slot) { return !slot; });
  if (free == commands.end()) {
    if (commands.size() >= 0xFFFFu - kFirstCommand) {
      throw FatalError(ErrorKind::Overflow, "the window has no free menu command left");
    }
    free = commands.insert(commands.end(), std::function<void()>());
  }
  *free = std::move(handler);
  return kFirstCommand + static_cast<UINT>(free - commands.begin());
}

void Form::Native::removeCommand(UINT command) {
  const std::size_t slot = command - kFirstCommand;
  if (command >= kFirstCommand && slot < commands.size()) {
    commands[slot] = nullptr;
  }
}

Form::Form(std::string_view caption, float clientWidthTwips, float clientHeightTwips)
    : native_(std::make_unique<Native>()) {
  RegisterFormClass();
  native_->initialClient = SIZE{TwipsToLength(clientWidthTwips), TwipsToLength(clientHeightTwips)};
  native_->menuBar = CreateMenu();
  native_->font = MessageFont();
  const std::wstring title = win32::Widen(caption);
  // Built at its size under one row of menus, which the first show checks once the menus
  // are in place.
  const SIZE outer = OuterSize(
      SIZE{win32::ToDevice(native_->initialClient.cx), win32::ToDevice(native_->initialClient.cy)});
  HWND window = CreateWindowExW(kExStyle, kClassName, title.c_str(), kStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, outer.cx, outer.cy, nullptr, native_->menuBar,
                                GetModuleHandleW(nullptr), native_.get());
  if (window == nullptr) {
    DestroyMenu(native_->menuBar);
    throw FatalError(ErrorKind::OutOfMemory, "the form's window cannot be created");
  }
}

Form::~Form() {
  native_->destroying = true;
  if (IsWindow(native_->window)) {
    DestroyWindow(native_->window);
  }
  if (native_->font != GetStockObject(DEFAULT_GUI_FONT)) {
    DeleteObject(native_->font);
  }
}

// Until the first show lays the menu bar out, the client area is the one the form was
// built with.
float Form::width() const {
  const int client = native_->notifications.shown()
                         ? win32::ToLogical(ClientSize(native_->window).cx)
                         : native_->initialClient.cx;
  return PixelsToTwips(client) + kWidthAllowance;
}

float Form::height() const {
  const int client = native_->notifications.shown()
                         ? win32::ToLogical(ClientSize(native_->window).cy)
                         : native_->initialClient.cy;
  return PixelsToTwips(client) + kHeightAllowance;
}

bool Form::isMinimised() const { return IsIconic(native_->window) != FALSE; }

std::string Form::caption() const { return win32::WindowText(native_->window); }

FormNotifications& Form::notifications() const { return native_->notifications; }

void Form::show() {
  Native& form = *native_;
  form.notifications.raiseLoadOnce();
  if (form.notifications.shown()) {
    ShowWindow(form.window, SW_SHOWNORMAL);
    return;
  }
  // The menus are in place by now: the client area starts at the size the form was built
  // with, under however many rows the menu bar takes.
  FitClientArea(form.window, SIZE{win32::ToDevice(form.initialClient.cx),
                                  win32::ToDevice(form.initialClient.cy)});
  ShowWindow(form.window, SW_SHOWNORMAL);
  UpdateWindow(form.window);
  SetForegroundWindow(form.window);
  if (!form.tabOrder.empty()) {
    form.lastFocus = form.tabOrder.front();
    SetFocus(form.lastFocus);
  }
  NoteWindowShown();
  form.notifications.raiseSizeAtShow(ExtentOf(form.window));
}

void Form::setTabOrder(std::initializer_list<const Control*> order) {
  Native& form = *native_;
  form.tabOrder.clear();
  for (const Control* control : order) {
    form.tabOrder.push_back(win32::WindowOf(*control));
  }
  // Controls left out take no focus from the Tab key; those in the order do.
  for (HWND child = GetWindow(form.window, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const bool inOrder =
        std::find(form.tabOrder.begin(), form.tabOrder.end(), child) != form.tabOrder.end();
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    SetWindowLongPtrW(child, GWL_STYLE, inOrder ? style | WS_TABSTOP : style & ~WS_TABSTOP);
  }
}

namespace win32 {

HWND WindowOf(const Form& form) { return form.native().window; }

// Controls sit right in the window's client area, which lies under the menu bar.
HWND ClientAreaOf(const Form& form) { return form.native().window; }

HFONT FontOf(const Form& form) { return form.native().font; }

bool HandleTabKey(const MSG& message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_TAB || message.hwnd == nullptr) {
    return false;
  }
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  wchar_t name[32] = {};
  GetClassNameW(root, name, static_cast<int>(std::size(name)));
  if (lstrcmpW(name, kClassName) != 0) {
    return false;
  }
  Form::Native* form = NativeOf(root);
  if (form == nullptr || form->tabOrder.empty()) {
    return false;
  }
  const std::vector<HWND>& order = form->tabOrder;
  const auto count = static_cast<std::ptrdiff_t>(order.size());
  const bool backwards = GetKeyState(VK_SHIFT) < 0;
  const auto at = std::find(order.begin(), order.end(), GetFocus());
  std::ptrdiff_t index = at == order.end() ? (backwards ? 0 : -1) : at - order.begin();
  // The next control that can take the focus; hidden and disabled ones are passed over.
  for (std::ptrdiff_t step = 0; step < count; ++step) {
    index = ((backwards ? index - 1 : index + 1) % count + count) % count;
    HWND candidate = order[static_cast<std::size_t>(index)];
    if (IsWindowVisible(candidate) && IsWindowEnabled(candidate)) {
      SetFocus(candidate);
      form->lastFocus = candidate;
      break;
    }
  }
  return true;
}

}  // namespace win32

}  // namespace tolvarn::platform
