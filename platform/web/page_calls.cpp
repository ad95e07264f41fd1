// The calls from C++ into page.js, each a thin pass-through of numbers and UTF-8 texts.

#include "platform/web/page_calls.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, tolvarn_page_create_form, (const char* caption), {
  return TolvarnPage.createForm(UTF8ToString(caption));
});
// firstFocus is an element number, or 0 when the form has no tab order.
EM_JS(void, tolvarn_page_show_form, (int firstFocus), {
  TolvarnPage.showForm(firstFocus);
});
EM_JS(int, tolvarn_page_client_width, (), { return TolvarnPage.clientWidth(); });
EM_JS(int, tolvarn_page_client_height, (), { return TolvarnPage.clientHeight(); });
EM_JS(int, tolvarn_page_is_hidden, (), { return document.hidden ? 1 : 0; });
EM_JS(void, tolvarn_page_started, (), { TolvarnPage.started(); });

EM_JS(int, tolvarn_page_create_menu, (const char* caption), {
  return TolvarnPage.createMenu(UTF8ToString(caption));
});
// The array address travels as a plain number; the page hands it back with the index on a click.
EM_JS(int, tolvarn_page_create_menu_item,
      (int menu, const char* caption, std::uintptr_t array, int index), {
  return TolvarnPage.createMenuItem(menu, UTF8ToString(caption), array, index);
});
EM_JS(void, tolvarn_page_set_checked, (int item, int checked), {
  TolvarnPage.setChecked(item, checked !== 0);
});

EM_JS(int, tolvarn_page_create_control, (int kind), { return TolvarnPage.createControl(kind); });
EM_JS(int, tolvarn_page_create_bar, (int vertical, std::uintptr_t bar), {
  return TolvarnPage.createBar(vertical !== 0, bar);
});
// fraction is the thumb's place along its free track, 0 to 1, and share is the thumb's part of the
// whole track: a span of 90 with a page of 10 gives 0.1.
EM_JS(void, tolvarn_page_show_bar,
      (int bar, int low, int high, int value, double fraction, double share), {
  TolvarnPage.showBar(bar, low, high, value, fraction, share);
});
EM_JS(void, tolvarn_page_place, (int element, int left, int top, int width, int height), {
  TolvarnPage.place(element, left, top, width, height);
});
// UTF8ToString makes a JavaScript copy, so the caller's buffer need only last for the call.
EM_JS(void, tolvarn_page_set_text, (int element, const char* text), {
  TolvarnPage.setText(element, UTF8ToString(text));
});
// HEAP32 counts in four-byte ints, hence the shift: address 1024 with a count of 3 reads indexes
// 256 to 258. subarray is only a view of the program's memory, so Array.from copies it before the
// caller's vector goes away.
EM_JS(void, tolvarn_page_set_tab_order, (const int* elements, int count), {
  TolvarnPage.setTabOrder(Array.from(HEAP32.subarray(elements >> 2, (elements >> 2) + count)));
});
EM_JS(void, tolvarn_page_listen_to_viewport, (int element, std::uintptr_t box), {
  TolvarnPage.listenToViewport(element, box);
});
// rgba goes over as an address, not a copy. width and height describe the whole canvas, while x,
// y, w and h pick the part to refresh.
EM_JS(void, tolvarn_page_put_pixels,
      (int element, const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h), {
  TolvarnPage.putPixels(element, rgba, width, height, x, y, w, h);
});
EM_JS(void, tolvarn_page_remove, (int element), { TolvarnPage.remove(element); });

EM_JS(void, tolvarn_page_show_report, (const char* title, const char* text), {
  TolvarnPage.showReport(UTF8ToString(title), UTF8ToString(text));
});
// clang-format on
