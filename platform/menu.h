#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class QAction;
class QMenu;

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

  QMenu* menu() const;  // for the platform layer and tests

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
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

  QAction* action(std::int16_t index) const;  // for tests

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tolvarn::platform
