/*
 * Builds menus and arrays of checkable items as page elements. The array gives the page its
 * Native's address and each item's position, and the page passes both back to
 * tolvarn_web_menu_click, which runs the stored handler through Notify. The element numbers and
 * the check marks are parallel lists sharing one position.
 */
#include "platform/menu.h"

#include <emscripten.h>

#include <cstdint>
#include <string>
#include <utility>

#include "platform/form.h"
#include "platform/internal/fatal_boundary.h"
#include "platform/internal/menu_index.h"
#include "platform/web/page_calls.h"
#include "platform/web/web_access.h"

namespace tolvarn::platform {

Menu::Menu(Form& /*form*/, std::string_view caption) : native_(std::make_unique<Native>()) {
  // The temporary string supplies the terminating zero that a string_view lacks, and lives until
  // the call returns.
  native_->element = tolvarn_page_create_menu(std::string(caption).c_str());
}

Menu::~Menu() { tolvarn_page_remove(native_->element); }

MenuItemArray::MenuItemArray(Menu& menu, const std::vector<std::string_view>& captions)
    : native_(std::make_unique<Native>()) {
  CheckMenuItemCount(captions.size());
  const auto token = reinterpret_cast<std::uintptr_t>(native_.get());
  for (const std::string_view caption : captions) {
    // The size before the push is the new item's position: 0 for the first, 1 for the second.
    const int index = static_cast<int>(native_->items.size());
    native_->items.push_back(tolvarn_page_create_menu_item(
        menu.native().element, std::string(caption).c_str(), token, index));
    native_->checked.push_back(false);
  }
}

MenuItemArray::~MenuItemArray() {
  for (const int item : native_->items) {
    tolvarn_page_remove(item);
  }
}

std::int16_t MenuItemArray::count() const {
  return static_cast<std::int16_t>(native_->items.size());
}

bool MenuItemArray::isChecked(std::int16_t index) const {
  return native_->checked[MenuItemPosition(index, native_->items.size())];
}

void MenuItemArray::setChecked(std::int16_t index, bool checked) {
  const std::size_t position = MenuItemPosition(index, native_->items.size());
  // The mark is kept here as well as on the page, so isChecked answers without asking the page.
  native_->checked[position] = checked;
  tolvarn_page_set_checked(native_->items[position], checked ? 1 : 0);
}

void MenuItemArray::onClick(std::function<void(std::int16_t index)> handler) {
  native_->click = std::move(handler);
}

}  // namespace tolvarn::platform

// The array value must be the token handed out by a MenuItemArray that still exists, since it is
// cast straight back to its Native.
extern "C" EMSCRIPTEN_KEEPALIVE void tolvarn_web_menu_click(std::uintptr_t array, int index) {
  const auto* native = reinterpret_cast<tolvarn::platform::MenuItemArray::Native*>(array);
  tolvarn::platform::Notify(tolvarn::platform::kMenuClickNotification, native->click,
                            static_cast<std::int16_t>(index));
}
