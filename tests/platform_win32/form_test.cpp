// The Win32 form and its label on real windows under wine, beyond what every backend
// promises (tests/platform_any): the menu bar, the label's text and colours, and the Tab
// key's handling in the message loop.

#include "platform/form.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/label.h"
#include "platform/win32/win32_access.h"
#include "platform/win32/win32_form.h"
#include "tests/platform_win32/message_pump.h"

using tolvarn::platform::Form;
using tolvarn::platform::Label;
using tolvarn::platform::win32::HandleTabKey;
using tolvarn::platform::win32::WindowOf;
using tolvarn::tests::PumpMessages;

namespace {

constexpr char kCaption[] = "Tolvarn teleport location tool (Grüße & more)";

TEST(Win32Form, HasAMenuBar) {
  Form form(kCaption, 11415, 7935);
  form.show();
  PumpMessages();
  EXPECT_TRUE(GetMenu(WindowOf(form)) != nullptr);
}

TEST(Win32Label, ShowsEveryAmpersandInTheColoursOfATextField) {
  Form form(kCaption, 11415, 7935);
  Label label(form);
  HWND window = WindowOf(label);
  // No "&" prefix processing: the text shows every ampersand.
  EXPECT_NE(GetWindowLongPtrW(window, GWL_STYLE) & SS_NOPREFIX, 0);

  HDC dc = GetDC(window);
  const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(WindowOf(form), WM_CTLCOLORSTATIC,
                                                           reinterpret_cast<WPARAM>(dc),
                                                           reinterpret_cast<LPARAM>(window)));
  EXPECT_EQ(brush, GetSysColorBrush(COLOR_WINDOW));
  EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_WINDOW));
  ReleaseDC(window, dc);
}

TEST(Win32Form, TabKeyIsTheLoopsOwnAndLeavesOtherKeys) {
  Form form(kCaption, 11415, 7935);
  Label first(form);
  Label left_out(form);
  Label second(form);
  form.setTabOrder({&first, &second});
  form.show();
  PumpMessages();
  EXPECT_NE(GetWindowLongPtrW(WindowOf(first), GWL_STYLE) & WS_TABSTOP, 0);
  EXPECT_EQ(GetWindowLongPtrW(WindowOf(left_out), GWL_STYLE) & WS_TABSTOP, 0);
  SetFocus(WindowOf(first));
  const MSG tab{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(HandleTabKey(tab));
  EXPECT_EQ(GetFocus(), WindowOf(second));
  const MSG other{GetFocus(), WM_KEYDOWN, 'A', 0, 0, {}};
  EXPECT_FALSE(HandleTabKey(other));
  EXPECT_EQ(GetFocus(), WindowOf(second));
}

}  // namespace
