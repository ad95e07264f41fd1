#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace tolvarn::platform {

class Form;

// A drop-down menu on the form's menu bar, in the order created. An ampersand in a
// caption marks the access key.
class Menu {
 public:
  Menu(Form& form, std::string_view caption);
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  // The backend's own state: the native menu.
  struct Native;
  Native& native() const { return *native_; }

 private:
  std::unique_ptr<Native> native_;
};

// An indexed array of menu items with one click notification that carries the index,
// and a check mark per item that only the program sets.
class MenuItemArray {
 public:
  MenuItemArray(Menu& menu, const std::vector<std::string_view>& captions);
  ~MenuItemArray();
  MenuItemArray(const MenuItemArray&) = delete;
  MenuItemArray& operator=(const MenuItemArray&) = delete;

  std::int16_t count() const;
  // Both throw FatalError (index out of range) for an index outside the array.
  bool isChecked(std::int16_t index) const;
  void setChecked(std::int16_t index, bool checked);

  void onClick(std::function<void(std::int16_t index)> handler);

  // The backend's own state: the native items and their marks.
  struct Native;
  Native& native() const { return *native_; }

 private:
  std::unique_ptr<Native> native_;
};

}  // namespace tolvarn::platform
