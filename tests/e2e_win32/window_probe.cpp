// Reads what the windows on the screen show through the Win32 API, as an accessibility
// client does: each visible top-level window with its caption, class, placement and
// state, and its child windows with their texts (WM_GETTEXT), one JSON object a line.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/win32_main/end_process.h"
#include "tests/win32_main/utf8_text.h"

namespace {

using tolvarn::tests::Utf8;

std::string Json(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and be escaped as control
    // characters without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Json(const RECT& rect) {
  char text[64];
  // The order is left, top, right, bottom. Four numbers of at most 11 characters, 8 of punctuation
  // and the NUL make 53, which fits in 64.
  std::snprintf(text, sizeof(text), "[%ld, %ld, %ld, %ld]", rect.left, rect.top, rect.right,
                rect.bottom);
  return text;
}

std::string ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return Utf8(name);
}

// The text a window holds, asked of the window itself, so that it works across processes.
std::string TextOf(HWND window) {
  DWORD_PTR length = 0;
  // A window that hangs or does not answer within 5 seconds gives an empty text instead of holding
  // up the whole listing.
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) {
    return {};
  }
  // WM_GETTEXT counts the terminating NUL in the buffer size, hence the extra character.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 5000, &copied);
  // The count returned leaves out the NUL, so this cuts it off. If the second message fails,
  // copied is still 0 and the text is empty.
  text.resize(static_cast<std::size_t>(copied));
  return Utf8(text);
}

RECT ScreenRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

RECT ClientOnScreen(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  // The client rectangle starts at 0, 0 in the window's own coordinates; its two corners are
  // mapped to the screen as two points.
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return client;
}

BOOL CALLBACK AddChild(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
  return TRUE;
}

BOOL CALLBACK PrintTopLevel(HWND window, LPARAM) {
  // TRUE skips this window and goes on to the next; FALSE would end the enumeration.
  if (!IsWindowVisible(window)) {
    return TRUE;
  }
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  std::string line =
      "{\"class\": " + Json(ClassOf(window)) + ", \"title\": " + Json(TextOf(window)) +
      ", \"process\": " + std::to_string(process) + ", \"rect\": " + Json(ScreenRect(window)) +
      ", \"client\": " + Json(ClientOnScreen(window)) +
      ", \"minimised\": " + (IsIconic(window) ? "true" : "false") +
      ", \"maximised\": " + (IsZoomed(window) ? "true" : "false") + ", \"children\": [";
  std::vector<HWND> children;
  // This also reaches the children of children, so the list is flat and shows no nesting. Hidden
  // ones are listed too, marked by "visible".
  EnumChildWindows(window, &AddChild, reinterpret_cast<LPARAM>(&children));
  for (std::size_t i = 0; i < children.size(); ++i) {
    HWND child = children[i];
    line += std::string(i == 0 ? "" : ", ") + "{\"class\": " + Json(ClassOf(child)) +
            ", \"text\": " + Json(TextOf(child)) + ", \"rect\": " + Json(ScreenRect(child)) +
            ", \"client\": " + Json(ClientOnScreen(child)) +
            ", \"visible\": " + (IsWindowVisible(child) ? "true" : "false") + "}";
  }
  line += "]}\n";
  std::fputs(line.c_str(), stdout);
  return TRUE;
}

}  // namespace

int main(int argc, char**) {
  if (argc != 1) {
    std::fputs("usage: window_probe (no arguments)\n", stderr);
    tolvarn::tests::EndProcess(2);
  }
  // EnumWindows returns after its last callback, so the process is ended only once the listing is
  // done.
  EnumWindows(&PrintTopLevel, 0);
  tolvarn::tests::EndProcess(0);
}
