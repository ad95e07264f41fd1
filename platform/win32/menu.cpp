/*
 * Builds the form's menus on Win32 menu handles and routes clicks on their items to one handler
 * per item array. A menu enters the bar as a plain item and turns into a popup when the first
 * non-empty item array is built on it. Each item takes a command number from the form, whose
 * WM_COMMAND handling looks the number up and calls the stored function, which passes the item's
 * index to the array's handler. Menus and arrays keep a plain pointer to the form's native state,
 * so that state must outlive them.
 */
#include "platform/menu.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "catalogue/fatal_error.h"
#include "platform/form.h"
#include "platform/internal/fatal_boundary.h"
#include "platform/internal/menu_index.h"
#include "platform/win32/win32_access.h"
#include "platform/win32/win32_form.h"
#include "platform/win32/win32_text.h"

namespace tolvarn::platform {

struct Menu::Native {
  Form::Native* form = nullptr;
  HMENU popup = nullptr;
  std::wstring caption;
  // While the menu has no items it is a plain item of the menu bar with this command,
  // which does nothing: choosing it opens nothing.
  UINT placeholder = 0;
  // Set once by attachPopup and not cleared again, so a menu whose items are all deleted still
  // opens its popup.
  bool hasItems = false;

  // The menu's position on the menu bar, or -1 where the bar is gone.
  int position() const {
    if (!IsMenu(form->menuBar)) {
      return -1;
    }
    const int count = GetMenuItemCount(form->menuBar);
    for (int i = 0; i < count; ++i) {
      // The test depends on the state because GetMenuItemID gives -1 for an item that opens a
      // popup, so the placeholder number finds it only before that.
      if (hasItems ? GetSubMenu(form->menuBar, i) == popup
                   : GetMenuItemID(form->menuBar, i) == placeholder) {
        return i;
      }
    }
    return -1;
  }

  // Makes the bar's item open the popup, now that it holds items.
  void attachPopup() {
    if (hasItems) {
      return;
    }
    ModifyMenuW(form->menuBar, static_cast<UINT>(position()), MF_BYPOSITION | MF_POPUP | MF_STRING,
                reinterpret_cast<UINT_PTR>(popup), caption.c_str());
    // Set only after ModifyMenuW, since position() must still search by the placeholder while the
    // bar's item is a plain one.
    hasItems = true;
    form->removeCommand(placeholder);
    form->redrawMenuBar();
  }
};

Menu::Menu(Form& form, std::string_view caption) : native_(std::make_unique<Native>()) {
  native_->form = &form.native();
  native_->caption = win32::Widen(caption);
  native_->popup = CreatePopupMenu();
  // The empty lambda keeps the slot taken: a null function would mark it free, and the next
  // addCommand would hand out the same number.
  native_->placeholder = native_->form->addCommand([] {});
  if (native_->popup == nullptr || !AppendMenuW(native_->form->menuBar, MF_STRING,
                                                native_->placeholder, native_->caption.c_str())) {
    throw FatalError(ErrorKind::OutOfMemory,
                     "the menu \"" + std::string(caption) + "\" cannot be created");
  }
  native_->form->redrawMenuBar();
}

Menu::~Menu() {
  const int position = native_->position();
  if (position >= 0) {
    // Deleting the bar's item destroys the popup it opens.
    DeleteMenu(native_->form->menuBar, static_cast<UINT>(position), MF_BYPOSITION);
  }
  // A popup that was never attached belongs to no bar, so nothing else destroys it.
  if (!native_->hasItems && IsMenu(native_->popup)) {
    DestroyMenu(native_->popup);
  }
  native_->form->removeCommand(native_->placeholder);
  if (IsWindow(native_->form->window)) {
    native_->form->redrawMenuBar();
  }
}

struct MenuItemArray::Native {
  Form::Native* form = nullptr;
  HMENU popup = nullptr;
  std::vector<UINT> commands;
  std::function<void(std::int16_t)> click;

  // The item's command; FatalError outside the array.
  UINT commandOf(std::int16_t index) const {
    // Numbers need not be consecutive, because addCommand fills freed slots first: with only slot
    // 1 taken, two items get slots 0 and 2.
    return commands[MenuItemPosition(index, commands.size())];
  }
};

MenuItemArray::MenuItemArray(Menu& menu, const std::vector<std::string_view>& captions)
    : native_(std::make_unique<Native>()) {
  CheckMenuItemCount(captions.size());
  Native* native = native_.get();
  native->form = menu.native().form;
  native->popup = menu.native().popup;
  for (std::string_view caption : captions) {
    const auto index = static_cast<std::int16_t>(native->commands.size());
    // The system sets no check mark on a click: the program alone sets them.
    const UINT command = native->form->addCommand(
        [native, index] { Notify(kMenuClickNotification, native->click, index); });
    native->commands.push_back(command);
    if (!AppendMenuW(native->popup, MF_STRING, command, win32::Widen(caption).c_str())) {
      throw FatalError(ErrorKind::OutOfMemory,
                       "the menu item \"" + std::string(caption) + "\" cannot be created");
    }
  }
  if (!captions.empty()) {
    menu.native().attachPopup();
  }
}

MenuItemArray::~MenuItemArray() {
  for (UINT command : native_->commands) {
    // The popup may already be gone with its menu or the bar; the command slots are given back
    // either way.
    if (IsMenu(native_->popup)) {
      DeleteMenu(native_->popup, command, MF_BYCOMMAND);
    }
    native_->form->removeCommand(command);
  }
}

std::int16_t MenuItemArray::count() const {
  return static_cast<std::int16_t>(native_->commands.size());
}

bool MenuItemArray::isChecked(std::int16_t index) const {
  const UINT state = GetMenuState(native_->popup, native_->commandOf(index), MF_BYCOMMAND);
  // GetMenuState returns -1 for an item it can't find, and with all its bits set that would
  // otherwise read as checked.
  return state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0;
}

void MenuItemArray::setChecked(std::int16_t index, bool checked) {
  CheckMenuItem(native_->popup, native_->commandOf(index),
                MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void MenuItemArray::onClick(std::function<void(std::int16_t index)> handler) {
  native_->click = std::move(handler);
}

HMENU win32::PopupOf(const MenuItemArray& items) { return items.native().popup; }

}  // namespace tolvarn::platform
