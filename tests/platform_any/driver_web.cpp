// The contract tests' driver for the web backend: the browser's own input, in a headless
// Chromium. What only the browser can do (trusted pointer, key and wheel events, the size
// and state of its window, a screenshot, closing a message box) the driver asks of the
// test's runner, run_in_browser.py, which does it over the DevTools protocol while the test
// waits. The events it raises wait in the page's queue, and the driver runs their handlers
// on the test's own stack once the runner has answered: a handler may wait itself (for a
// file, in a message box), and the page's runtime can hold only one stack waiting at a time.
//
// The test's files lie on the runner's web server, where the page reads a player's files.

#include <emscripten.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "catalogue/utf8_path.h"
#include "platform/internal/picture_pixels.h"
#include "platform/web/page_calls.h"
#include "platform/web/web_access.h"
#include "tests/platform_any/driver.h"

namespace tolvarn::testing {

namespace {

namespace web = platform::web;

// clang-format off
EM_ASYNC_JS(char*, tolvarn_driver_ask, (const char* request), {
  const answer = await new Promise(resolve => {
    globalThis.tolvarnDriverAnswer = resolve;
    console.debug("tolvarn-driver " + UTF8ToString(request));
  });
  const n = lengthBytesUTF8(answer) + 1;
  const p = _malloc(n);
  stringToUTF8(answer, p, n);
  return p;
});

// The place of an element (0) or one of its parts (1 the back arrow, 2 the track, 3 the
// thumb, 4 the forward arrow, 5 the canvas) in CSS pixels of the page: x, y, width, height.
EM_JS(double, tolvarn_driver_rect, (int element, int part, int which), {
  let e = TolvarnPage.element(element);
  const parts = [null, ".tolvarn-back", ".tolvarn-track", ".tolvarn-thumb", ".tolvarn-forward",
                 "canvas"];
  if (part > 0) e = e.querySelector(parts[part]);
  const r = e.getBoundingClientRect();
  return [r.left, r.top, r.width, r.height][which];
});
// The place the page has given an element in its client area, shown or not: left, top,
// width, height in CSS pixels.
EM_JS(double, tolvarn_driver_place, (int element, int which), {
  const s = TolvarnPage.element(element).style;
  return parseFloat([s.left, s.top, s.width, s.height][which]) || 0;
});
EM_JS(int, tolvarn_driver_shown, (int element), {
  const e = TolvarnPage.element(element);
  return e && e.isConnected && e.getClientRects().length > 0 ? 1 : 0;
});
EM_JS(int, tolvarn_driver_focused, (int element), {
  return document.activeElement === TolvarnPage.element(element) ? 1 : 0;
});
EM_JS(void, tolvarn_driver_focus, (int element), { TolvarnPage.element(element).focus(); });
EM_JS(int, tolvarn_driver_menu_bar, (), {
  return document.documentElement.clientHeight - TolvarnPage.clientHeight();
});
EM_JS(int, tolvarn_driver_checked, (int item), {
  const e = TolvarnPage.element(item);
  return e.getAttribute("aria-checked") === "true" && e.firstChild.textContent !== "" ? 1 : 0;
});
// The popup's title of the menu that holds the item.
EM_JS(int, tolvarn_driver_title_x, (int item), {
  const popup = TolvarnPage.element(item).parentElement;
  const title = [...document.querySelectorAll(".tolvarn-menu")]
      .find(t => t.textContent === popup.getAttribute("aria-label"));
  const r = title.getBoundingClientRect();
  return Math.round(r.left + r.width / 2);
});
EM_JS(void, tolvarn_driver_choose, (int item), { TolvarnPage.element(item).click(); });
EM_JS(void, tolvarn_driver_cover, (int on), {
  let cover = document.getElementById("tolvarn-driver-cover");
  if (on && cover === null) {
    cover = document.createElement("div");
    cover.id = "tolvarn-driver-cover";
    cover.style.cssText = "position:fixed;inset:0;z-index:10;background:#808080";
    document.body.appendChild(cover);
  } else if (!on && cover !== null) {
    cover.remove();
  }
});
EM_JS(std::uint32_t, tolvarn_driver_background, (), {
  const rgb = getComputedStyle(document.body).backgroundColor.match(/[0-9]+/g).map(Number);
  return (rgb[0] << 16 | rgb[1] << 8 | rgb[2]) >>> 0;
});
EM_JS(int, tolvarn_driver_scale, (), { return Math.round(devicePixelRatio); });

// The next event that waits in the page's queue: its Entry, with its arguments in `args`.
EM_JS(int, tolvarn_driver_take_event, (double* args), {
  const next = TolvarnPage.takeEvent();
  if (next === null) return -1;
  next[1].forEach((value, i) => { HEAPF64[(args >> 3) + i] = value; });
  const entry = ["tolvarn_web_form_resized", "tolvarn_web_menu_click", "tolvarn_web_bar_step",
                 "tolvarn_web_bar_drag_end", "tolvarn_web_mouse", "tolvarn_web_wheel"]
                    .indexOf(next[0]);
  return entry < 0 ? 6 : entry;
});

// A message box that the runner has read and closed, taken from the list it keeps on the
// page: 1 with its fields (the texts from malloc), 0 when none is left.
EM_JS(int, tolvarn_driver_take_box, (char** title, char** text, int* fields), {
  const box = (globalThis.tolvarnDriverBoxes || []).shift();
  if (box === undefined) return 0;
  const copy = (s) => {
    const n = lengthBytesUTF8(s) + 1;
    const p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
  };
  HEAPU32[title >> 2] = copy(box.title);
  HEAPU32[text >> 2] = copy(box.text);
  HEAP32[fields >> 2] = box.information ? 1 : 0;
  HEAP32[(fields >> 2) + 1] = box.buttons;
  HEAP32[(fields >> 2) + 2] = box.ownerDisabled ? 1 : 0;
  return 1;
});

// A request to the page's web server for the file at `name`, relative to the page: PUT with
// the bytes given, or DELETE. Whether it answered that it did so.
EM_ASYNC_JS(int, tolvarn_driver_send_file, (const char* name, const std::uint8_t* bytes,
                                            int size, int remove), {
  const url = new URL(UTF8ToString(name), document.baseURI).href;
  try {
    const answer = await fetch(url, remove ? { method: "DELETE" }
                                           : { method: "PUT", body: HEAPU8.slice(bytes, bytes + size) });
    return answer.ok ? 1 : 0;
  } catch (e) {
    return 0;
  }
});
// clang-format on

std::vector<BoxSeen>* watched = nullptr;

std::string Take(char* text) {
  std::string taken = text != nullptr ? text : "";
  std::free(text);
  return taken;
}

// The boxes the runner has closed, to the watcher that lives.
void CollectBoxes() {
  char* title = nullptr;
  char* text = nullptr;
  int fields[3] = {};
  while (tolvarn_driver_take_box(&title, &text, fields) != 0) {
    BoxSeen seen{Take(title), Take(text), fields[0] != 0, fields[1], fields[2] != 0};
    if (watched != nullptr) {
      watched->push_back(std::move(seen));
    }
  }
}

// The page's entries in the order that tolvarn_driver_take_event names them.
enum Entry {
  kNoEvent = -1,
  kFormResized,
  kMenuClick,
  kBarStep,
  kBarDragEnd,
  kMouse,
  kWheel,
  kUnknown
};

std::uintptr_t Token(double value) { return static_cast<std::uintptr_t>(value); }

// Runs every event that waits, each as the page would run it, and any it raises.
void RunEvents() {
  double a[6] = {};
  for (;;) {
    switch (tolvarn_driver_take_event(a)) {
      case kNoEvent:
        CollectBoxes();
        return;
      case kFormResized:
        tolvarn_web_form_resized();
        break;
      case kMenuClick:
        tolvarn_web_menu_click(Token(a[0]), static_cast<int>(a[1]));
        break;
      case kBarStep:
        tolvarn_web_bar_step(Token(a[0]), static_cast<int>(a[1]));
        break;
      case kBarDragEnd:
        tolvarn_web_bar_drag_end(Token(a[0]), a[1]);
        break;
      case kMouse:
        tolvarn_web_mouse(Token(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
                          static_cast<int>(a[3]), static_cast<float>(a[4]),
                          static_cast<float>(a[5]));
        break;
      case kWheel:
        tolvarn_web_wheel(Token(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
                          static_cast<int>(a[3]));
        break;
      default:
        ADD_FAILURE() << "the page raised an event for an entry the driver does not know";
    }
  }
}

// The runner's answer to the request, once the events it raised have run.
std::string Ask(const std::string& request) {
  const std::string answer = Take(tolvarn_driver_ask(request.c_str()));
  RunEvents();
  return answer;
}

std::string Number(double value) { return std::to_string(value); }

double Rect(int element, int part, int which) { return tolvarn_driver_rect(element, part, which); }

// The middle of an element's part.
std::string Middle(int element, int part) {
  return "\"x\": " + Number(Rect(element, part, 0) + Rect(element, part, 2) / 2) +
         ", \"y\": " + Number(Rect(element, part, 1) + Rect(element, part, 3) / 2);
}

void Click(const std::string& at) { Ask("{\"do\": \"click\", " + at + "}"); }

bool Horizontal(const platform::ScrollBar& bar) { return bar.native().width > bar.native().height; }

Span Along(const platform::ScrollBar& bar, int part) {
  const int element = web::ElementOf(bar);
  const int axis = Horizontal(bar) ? 0 : 1;
  const int first = static_cast<int>(Rect(element, part, axis) - Rect(element, 0, axis));
  return {first, first + static_cast<int>(Rect(element, part, axis + 2)) - 1};
}

void Viewport(int width, int height) {
  Ask("{\"do\": \"viewport\", \"width\": " + std::to_string(width) +
      ", \"height\": " + std::to_string(height + tolvarn_driver_menu_bar()) + "}");
}

}  // namespace

void Pump() { Ask("{\"do\": \"frame\"}"); }

FileFolder::FileFolder(Use use) : use_(use) {
  // The working folder is the page's own, where it reads relative names from.
  if (use_ == Use::Working) {
    folder_ = ".";
  } else {
    std::random_device seed;
    folder_ = "/tmp/tolvarn-test-" + std::to_string(seed());
  }
  ok_ = RemoveFile(folder_);
}

FileFolder::~FileFolder() { RemoveFile(folder_); }

std::filesystem::path FileFolder::file(std::string_view name) const {
  return folder_ / PathFromUtf8(name);
}

bool WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  return tolvarn_driver_send_file(path.c_str(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                  static_cast<int>(bytes.size()), 0) != 0;
}

bool RemoveFile(const std::filesystem::path& path) {
  return tolvarn_driver_send_file(path.c_str(), nullptr, 0, 1) != 0;
}

// The page's events wait for the driver from the start: it never tells the page that the
// program has started.
void ShowAndActivate(platform::Form& form) {
  Viewport(web::AskedClientWidth(form), web::AskedClientHeight(form));
  form.show();
  Pump();
}

bool IsShown(const platform::Form& form) { return tolvarn_driver_shown(web::ElementOf(form)) != 0; }

bool IsShown(const platform::Control& control) {
  return tolvarn_driver_shown(web::ElementOf(control)) != 0;
}

void ResizeClient(const platform::Form& /*form*/, int width, int height) {
  Viewport(width, height);
}

void ResizeOuterBy(const platform::Form& /*form*/, int dx, int dy) {
  Ask("{\"do\": \"grow\", \"dx\": " + std::to_string(dx) + ", \"dy\": " + std::to_string(dy) + "}");
}

int ClientWidth(const platform::Form& /*form*/) { return tolvarn_page_client_width(); }

int ClientHeight(const platform::Form& /*form*/) { return tolvarn_page_client_height(); }

void Minimise(const platform::Form& /*form*/) {
  Ask("{\"do\": \"window\", \"state\": \"minimized\"}");
}

void Maximise(const platform::Form& /*form*/) {
  Ask("{\"do\": \"window\", \"state\": \"maximized\"}");
}

void Restore(const platform::Form& /*form*/) { Ask("{\"do\": \"window\", \"state\": \"normal\"}"); }

bool IsMaximised(const platform::Form& /*form*/) {
  return Ask("{\"do\": \"window state\"}") == "maximized";
}

void Cover(const platform::Form& /*form*/) {
  tolvarn_driver_cover(1);
  Pump();
}

void Uncover() {
  tolvarn_driver_cover(0);
  Pump();
}

PixelRect PlaceOf(const platform::Control& control) {
  const int element = web::ElementOf(control);
  return {static_cast<int>(tolvarn_driver_place(element, 0)),
          static_cast<int>(tolvarn_driver_place(element, 1)),
          static_cast<int>(tolvarn_driver_place(element, 2)),
          static_cast<int>(tolvarn_driver_place(element, 3))};
}

void PressKey(const platform::Control& control, Key key) {
  static constexpr const char* kKeys[][2] = {
      {"ArrowLeft", "37"}, {"ArrowRight", "39"}, {"ArrowUp", "38"}, {"ArrowDown", "40"},
      {"PageUp", "33"},    {"PageDown", "34"},   {"Home", "36"},    {"End", "35"}};
  tolvarn_driver_focus(web::ElementOf(control));
  const auto& k = kKeys[static_cast<int>(key)];
  Ask(std::string("{\"do\": \"key\", \"key\": \"") + k[0] + "\", \"keyCode\": " + k[1] +
      ", \"modifiers\": 0}");
}

void PressTab(bool backwards) {
  Ask(std::string("{\"do\": \"key\", \"key\": \"Tab\", \"keyCode\": 9, \"modifiers\": ") +
      (backwards ? "8" : "0") + "}");
}

bool HasFocus(const platform::Control& control) {
  return tolvarn_driver_focused(web::ElementOf(control)) != 0;
}

void ClickBar(const platform::ScrollBar& bar, ScrollPart part) {
  const int element = web::ElementOf(bar);
  if (part == ScrollPart::ArrowBack || part == ScrollPart::ArrowForward) {
    Click(Middle(element, part == ScrollPart::ArrowBack ? 1 : 4));
    return;
  }
  // Halfway between the thumb and the track's end.
  const int axis = Horizontal(bar) ? 0 : 1;
  const double track = Rect(element, 2, axis);
  const double thumb = Rect(element, 3, axis);
  const double along =
      part == ScrollPart::PageBack
          ? (track + thumb) / 2
          : (thumb + Rect(element, 3, axis + 2) + track + Rect(element, 2, axis + 2)) / 2;
  const double across = Rect(element, 0, 1 - axis) + Rect(element, 0, 3 - axis) / 2;
  Click(axis == 0 ? "\"x\": " + Number(along) + ", \"y\": " + Number(across)
                  : "\"x\": " + Number(across) + ", \"y\": " + Number(along));
}

Span ThumbOf(const platform::ScrollBar& bar) { return Along(bar, 3); }

Span GrooveOf(const platform::ScrollBar& bar) { return Along(bar, 2); }

void DragThumb(const platform::ScrollBar& bar, int pixels) {
  const int element = web::ElementOf(bar);
  Ask("{\"do\": \"drag\", " + Middle(element, 3) +
      ", \"dx\": " + std::to_string(Horizontal(bar) ? pixels : 0) +
      ", \"dy\": " + std::to_string(Horizontal(bar) ? 0 : pixels) + "}");
}

void ClickMenuItem(const platform::Form& form, const platform::MenuItemArray& items,
                   std::int16_t index) {
  const int item = items.native().items.at(static_cast<std::size_t>(index));
  // A menu of a form not shown yet, which no pointer can reach, is chosen as the item's own
  // click event chooses it.
  if (!IsShown(form)) {
    tolvarn_driver_choose(item);
    RunEvents();
    return;
  }
  Click("\"x\": " + std::to_string(tolvarn_driver_title_x(item)) + ", \"y\": 10");
  Click(Middle(item, 0));
}

bool ShowsCheckMark(const platform::MenuItemArray& items, std::int16_t index) {
  return tolvarn_driver_checked(items.native().items.at(static_cast<std::size_t>(index))) != 0;
}

void SendPointer(const platform::PictureBox& box, const PointerInput& input) {
  static constexpr const char* kTypes[] = {"mouseMoved", "mousePressed", "mouseReleased"};
  // Chromium takes a move for one with a button held only when the event names a button.
  const std::int16_t named = input.what == Pointer::Move ? input.held : input.button;
  const char* button = (named & platform::kLeftButton) != 0     ? "left"
                       : (named & platform::kRightButton) != 0  ? "right"
                       : (named & platform::kMiddleButton) != 0 ? "middle"
                                                                : "none";
  const int modifiers = ((input.keys & platform::kAltKey) != 0 ? 1 : 0) |
                        ((input.keys & platform::kCtrlKey) != 0 ? 2 : 0) |
                        ((input.keys & platform::kShiftKey) != 0 ? 8 : 0);
  const int element = web::ElementOf(box);
  Ask(std::string("{\"do\": \"mouse\", \"type\": \"") + kTypes[static_cast<int>(input.what)] +
      "\", \"x\": " + Number(Rect(element, 5, 0) + input.x) +
      ", \"y\": " + Number(Rect(element, 5, 1) + input.y) + ", \"button\": \"" + button +
      "\", \"buttons\": " + std::to_string(input.held) +
      ", \"modifiers\": " + std::to_string(modifiers) + "}");
}

void TurnWheel(const platform::PictureBox& box, int down, int right, bool shift) {
  const int element = web::ElementOf(box);
  // The page counts 1.2 wheel units to a CSS pixel of scrolling, 120 to a notch.
  Ask("{\"do\": \"wheel\", \"x\": " + Number(Rect(element, 5, 0) + 10) +
      ", \"y\": " + Number(Rect(element, 5, 1) + 10) + ", \"dx\": " + Number(right / 1.2) +
      ", \"dy\": " + Number(down / 1.2) + ", \"modifiers\": " + (shift ? "8" : "0") + "}");
}

struct BoxWatcher::Native {};

// While a watcher lives, the runner reads each box that opens and closes it, as a user
// presses its button.
BoxWatcher::BoxWatcher() : native_(std::make_unique<Native>()) {
  watched = &seen_;
  Ask("{\"do\": \"watch boxes\", \"on\": true}");
}

BoxWatcher::~BoxWatcher() {
  Ask("{\"do\": \"watch boxes\", \"on\": false}");
  watched = nullptr;
}

const void* PixelMemoryOf(const platform::Picture& picture) {
  return picture.native()->pixels.data();
}

int DeviceScale() { return tolvarn_driver_scale(); }

// Chromium hands the page pointer positions as they come, fractions of a CSS pixel too.
float PointerStep() { return 0.0f; }

std::uint32_t CanvasBackground(const platform::PictureBox& /*box*/) {
  return tolvarn_driver_background();
}

std::vector<std::uint32_t> ShownInner(const platform::PictureBox& box) {
  const int element = web::ElementOf(box);
  const std::string hex = Ask("{\"do\": \"shot\", \"x\": " + Number(Rect(element, 0, 0) + 2) +
                              ", \"y\": " + Number(Rect(element, 0, 1) + 2) +
                              ", \"width\": " + std::to_string(box.innerWidth()) +
                              ", \"height\": " + std::to_string(box.innerHeight()) + "}");
  std::vector<std::uint32_t> pixels;
  for (std::size_t i = 0; i + 6 <= hex.size(); i += 6) {
    pixels.push_back(static_cast<std::uint32_t>(std::stoul(hex.substr(i, 6), nullptr, 16)));
  }
  return pixels;
}

}  // namespace tolvarn::testing
