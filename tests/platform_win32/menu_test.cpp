// Menus on a real Win32 menu bar under wine, beyond what every backend promises
// (tests/platform_any): an empty menu is a bar item that opens nothing, a menu with items
// opens them, captions keep their access keys; and the information box.

#include "platform/menu.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/form.h"
#include "platform/message_box.h"
#include "platform/win32/win32_access.h"
#include "tests/platform_win32/message_pump.h"

using tolvarn::platform::Form;
using tolvarn::platform::Menu;
using tolvarn::platform::MenuItemArray;
using tolvarn::platform::ShowInformation;
using tolvarn::platform::win32::WindowOf;
using tolvarn::tests::PumpMessages;

namespace {

std::wstring MenuText(HMENU menu, int position) {
  wchar_t text[128] = {};
  GetMenuStringW(menu, static_cast<UINT>(position), text, static_cast<int>(std::size(text)),
                 MF_BYPOSITION);
  return text;
}

struct LevelMenus {
  Form form{"menus", 11415, 7935};
  Menu file{form, "&File"};
  Menu levelMenu{form, "&Level"};
  MenuItemArray level{levelMenu, {"Level 0 (main world)", "Level 1", "Level 5 (Gargoyle wörld)"}};
};

TEST(Win32Menu, EmptyMenuOpensNothingAndAMenuWithItemsOpensThem) {
  LevelMenus menus;
  HMENU bar = GetMenu(WindowOf(menus.form));
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(MenuText(bar, 0), L"&File");
  EXPECT_EQ(GetSubMenu(bar, 0), nullptr);
  EXPECT_EQ(MenuText(bar, 1), L"&Level");
  HMENU popup = GetSubMenu(bar, 1);
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(GetMenuItemCount(popup), 3);
  EXPECT_EQ(MenuText(popup, 0), L"Level 0 (main world)");
  EXPECT_EQ(MenuText(popup, 2), L"Level 5 (Gargoyle w\u00f6rld)");
  EXPECT_EQ(menus.level.count(), 3);

  // Choosing the empty menu sends its command, which runs no handler.
  int clicks = 0;
  menus.level.onClick([&](std::int16_t) { ++clicks; });
  SendMessageW(WindowOf(menus.form), WM_COMMAND, GetMenuItemID(bar, 0), 0);
  EXPECT_EQ(clicks, 0);
}

// What the information box showed while it was open, read by a timer that runs inside
// the box's own modal loop and then closes it.
struct BoxSeen {
  bool found = false;
  std::wstring title;
  std::wstring text;
  bool ownerEnabled = true;
  bool informationIcon = false;
  bool errorIcon = false;
  int buttons = 0;
};

BoxSeen* g_seen = nullptr;
HWND g_owner = nullptr;

BOOL CALLBACK CountButton(HWND child, LPARAM count) {
  wchar_t type[16] = {};
  GetClassNameW(child, type, static_cast<int>(std::size(type)));
  if (lstrcmpiW(type, L"Button") == 0) {
    ++*reinterpret_cast<int*>(count);
  }
  return TRUE;
}

BOOL CALLBACK FindIcon(HWND child, LPARAM icon) {
  if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
    *reinterpret_cast<HICON*>(icon) =
        reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
  }
  return TRUE;
}

void CALLBACK ReadBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = FindWindowW(L"#32770", L"Teleport coordinates");
  if (box == nullptr) {
    return;
  }
  KillTimer(nullptr, timer);
  BoxSeen& seen = *g_seen;
  seen.found = true;
  wchar_t text[256] = {};
  GetWindowTextW(box, text, static_cast<int>(std::size(text)));
  seen.title = text;
  // The box's text is its static control 0xFFFF; its icon, a static control with SS_ICON.
  GetDlgItemTextW(box, 0xFFFF, text, static_cast<int>(std::size(text)));
  seen.text = text;
  HICON icon = nullptr;
  EnumChildWindows(box, &FindIcon, reinterpret_cast<LPARAM>(&icon));
  // The system's shared information icon, at whichever size the box asked for.
  const auto shared = [](LPCWSTR name, int flags) {
    return static_cast<HICON>(LoadImageW(nullptr, name, IMAGE_ICON, 0, 0, flags | LR_SHARED));
  };
  seen.informationIcon = icon != nullptr && (icon == LoadIconW(nullptr, IDI_INFORMATION) ||
                                             icon == shared(IDI_INFORMATION, LR_DEFAULTSIZE) ||
                                             icon == shared(IDI_INFORMATION, 0));
  seen.errorIcon = icon != nullptr &&
                   (icon == LoadIconW(nullptr, IDI_ERROR) ||
                    icon == shared(IDI_ERROR, LR_DEFAULTSIZE) || icon == shared(IDI_ERROR, 0));
  EnumChildWindows(box, &CountButton, reinterpret_cast<LPARAM>(&seen.buttons));
  seen.ownerEnabled = IsWindowEnabled(g_owner) != FALSE;
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST(Win32MessageBox, ShowsTheTextWithTheInformationIconModalToTheWindow) {
  Form form("owner", 6000, 4500);
  form.show();
  PumpMessages();
  BoxSeen seen;
  g_seen = &seen;
  g_owner = WindowOf(form);
  SetTimer(nullptr, 0, 50, &ReadBox);
  ShowInformation(form, "[Fish & Chips]\r\n\r\nAlt+214 Teleport coordinates: 1AE, F5, 0 ",
                  "Teleport coordinates");
  g_seen = nullptr;
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.title, L"Teleport coordinates");
  EXPECT_EQ(seen.text, L"[Fish & Chips]\r\n\r\nAlt+214 Teleport coordinates: 1AE, F5, 0 ");
  EXPECT_TRUE(seen.informationIcon);
  EXPECT_FALSE(seen.errorIcon);
  EXPECT_EQ(seen.buttons, 1);
  EXPECT_FALSE(seen.ownerEnabled);
  EXPECT_TRUE(IsWindowEnabled(WindowOf(form)));
}

}  // namespace
