#pragma once

// What the contract tests need that only a backend can do: input as the user gives it, the
// window system's own acts (covering, minimising, resizing a window) and reading what a
// control shows. Each backend implements these in one file, driver_<backend>.cpp, with its
// toolkit's calls only; everything else the tests do goes through the public headers.
//
// Every function returns once the toolkit has handled what it did, the notifications it
// raised included. Positions are in logical pixels.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/control.h"
#include "platform/form.h"
#include "platform/menu.h"
#include "platform/picture_box.h"
#include "platform/scroll_bar.h"

namespace tolvarn::testing {

// Handles every event waiting, and the paints they leave due.
void Pump();

// Files for the program to read, put where a user puts them: into the file system, or for
// the web backend onto the page's web server, where the page reads them from (a relative
// name in the page's own folder, the page's working folder).
//
// A folder of the test's own, empty at first and removed with everything in it at the end;
// a working folder is the program's working folder while it lives.
class FileFolder {
 public:
  enum class Use { Own, Working };
  explicit FileFolder(Use use);
  ~FileFolder();
  FileFolder(const FileFolder&) = delete;
  FileFolder& operator=(const FileFolder&) = delete;

  // Whether the folder is ready (and is the working folder, for one).
  bool ok() const { return ok_; }
  // The path of the file of that UTF-8 name in the folder.
  std::filesystem::path file(std::string_view name) const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path previous_;
  Use use_;
  bool ok_ = false;
};
// Whether the file at `path` now holds exactly `bytes`.
[[nodiscard]] bool WriteFile(const std::filesystem::path& path, std::string_view bytes);
// Whether the file at `path` is gone.
bool RemoveFile(const std::filesystem::path& path);

// Shows the form and waits until it is on screen and active.
void ShowAndActivate(platform::Form& form);
bool IsShown(const platform::Form& form);
bool IsShown(const platform::Control& control);

// The window system's acts on a form's window.
void ResizeClient(const platform::Form& form, int width, int height);
// The outer window made larger, whatever its state (a minimised one too).
void ResizeOuterBy(const platform::Form& form, int dx, int dy);
int ClientWidth(const platform::Form& form);
int ClientHeight(const platform::Form& form);
void Minimise(const platform::Form& form);
void Maximise(const platform::Form& form);
void Restore(const platform::Form& form);
bool IsMaximised(const platform::Form& form);
// Another window over the whole form, and its removal.
void Cover(const platform::Form& form);
void Uncover();

// The control's place and size in its form's client area, as the window system has it.
struct PixelRect {
  int left;
  int top;
  int width;
  int height;
};
PixelRect PlaceOf(const platform::Control& control);

enum class Key { Left, Right, Up, Down, PageUp, PageDown, Home, End };
// A key pressed and released on the control, which has the focus.
void PressKey(const platform::Control& control, Key key);
// The Tab key, with Shift when backwards, pressed where the focus is.
void PressTab(bool backwards);
bool HasFocus(const platform::Control& control);

// The parts of a scroll bar a click can hit; "back" is toward the left or top end.
enum class ScrollPart { ArrowBack, PageBack, PageForward, ArrowForward };
void ClickBar(const platform::ScrollBar& bar, ScrollPart part);
// The thumb's and the groove's first and last pixel along the bar.
struct Span {
  int first;
  int last;
};
Span ThumbOf(const platform::ScrollBar& bar);
Span GrooveOf(const platform::ScrollBar& bar);
// A drag of the thumb from its middle by `pixels` along the bar, in ten moves, and its
// release there.
void DragThumb(const platform::ScrollBar& bar, int pixels);

// A click on the menu item, as the user chooses it from the open menu (the form's window
// may be hidden yet).
void ClickMenuItem(const platform::Form& form, const platform::MenuItemArray& items,
                   std::int16_t index);
// Whether the menu shows the item's check mark.
bool ShowsCheckMark(const platform::MenuItemArray& items, std::int16_t index);

// Pointer input at inner position (x, y) of a picture box. `held` is the set of buttons
// (platform::kLeftButton...) down during the event, a press's own button included;
// `keys` the set of platform::kShiftKey, kCtrlKey and kAltKey held.
enum class Pointer { Move, Press, Release };
struct PointerInput {
  Pointer what;
  std::int16_t button;  // for a press or release: the one button that changes
  std::int16_t held;
  std::int16_t keys;
  float x;
  float y;
};
void SendPointer(const platform::PictureBox& box, const PointerInput& input);

// The wheel turned over a picture box, in 120ths of a notch: `down` toward the user,
// `right` tilted to the right.
void TurnWheel(const platform::PictureBox& box, int down, int right, bool shift);

// What a message box showed when it was closed.
struct BoxSeen {
  std::string title;
  std::string text;  // UTF-8, lines ended as the box holds them
  bool information;  // the information icon
  int buttons;
  bool ownerDisabled;  // modal: the form under it took no input meanwhile
};
// Closes every message box that opens while it lives, as a user pressing OK would, and
// records what each showed. A box that should not have appeared is recorded too, instead
// of blocking the test.
class BoxWatcher {
 public:
  BoxWatcher();
  ~BoxWatcher();
  BoxWatcher(const BoxWatcher&) = delete;
  BoxWatcher& operator=(const BoxWatcher&) = delete;

  const std::vector<BoxSeen>& seen() const { return seen_; }

  // The backend's own: its timer.
  struct Native;

 private:
  std::vector<BoxSeen> seen_;
  std::unique_ptr<Native> native_;
};

// Where the picture's pixels lie in memory.
const void* PixelMemoryOf(const platform::Picture& picture);

// Device pixels to the logical pixel.
int DeviceScale();
// The finest step of the pointer positions that reach the program, in logical pixels: 0
// where any fraction can, one device pixel where the window system counts in those.
float PointerStep();
// Whether a pointer coordinate can reach the program as it stands.
inline bool PointerCanBeAt(float at) {
  const float step = PointerStep();
  return step == 0.0f || at / step == static_cast<float>(static_cast<int>(at / step));
}
// The colour of an empty canvas as 0xRRGGBB.
std::uint32_t CanvasBackground(const platform::PictureBox& box);
// The inner area as the screen shows it after a repaint, in device pixels, row by row.
std::vector<std::uint32_t> ShownInner(const platform::PictureBox& box);

}  // namespace tolvarn::testing
