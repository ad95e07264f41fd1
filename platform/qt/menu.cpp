#include "platform/menu.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "platform/form.h"
#include "platform/internal/fatal_boundary.h"
#include "platform/internal/menu_index.h"
#include "platform/qt/qt_access.h"
#include "platform/qt/qt_text.h"

namespace tolvarn::platform {

namespace {

// Qt opens a drop-down even for a menu without items. So the menu's entry on the menu bar
// (its menuAction) leads to the drop-down only while the menu holds items; without them it
// is a plain entry that does nothing when chosen.
class EmptyMenuGuard : public QObject {
 public:
  explicit EmptyMenuGuard(QMenu* menu) : QObject(menu), menu_(menu), entry_(menu->menuAction()) {
    menu->installEventFilter(this);
    update();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == menu_ &&
        (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved)) {
      update();
      // A removed action may still be in the list while its event is sent.
      QMetaObject::invokeMethod(
          this, [this] { update(); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void update() {
    if (menu_ != nullptr && entry_ != nullptr) {
      entry_->setMenu(menu_->isEmpty() ? nullptr : menu_.data());
    }
  }

  QPointer<QMenu> menu_;
  QPointer<QAction> entry_;
};

}  // namespace

struct Menu::Native {
  QPointer<QMenu> menu;
};

Menu::Menu(Form& form, std::string_view caption) : native_(std::make_unique<Native>()) {
  QMenuBar* bar = qt::WindowOf(form)->menuBar();
  native_->menu = bar->addMenu(qt::ToQString(caption));
  new EmptyMenuGuard(native_->menu);
}

Menu::~Menu() { delete native_->menu; }

struct MenuItemArray::Native {
  std::vector<QPointer<QAction>> actions;
  // The check marks as the program set them; a click does not change them by itself.
  std::vector<bool> checked;
  std::function<void(std::int16_t)> click;

  // The index as a position in the vectors; FatalError outside the array.
  std::size_t validIndex(std::int16_t index) const {
    return MenuItemPosition(index, actions.size());
  }
};

MenuItemArray::MenuItemArray(Menu& menu, const std::vector<std::string_view>& captions)
    : native_(std::make_unique<Native>()) {
  CheckMenuItemCount(captions.size());
  Native* native = native_.get();
  for (std::string_view caption : captions) {
    const auto index = static_cast<std::int16_t>(native->actions.size());
    auto* action = qt::MenuOf(menu)->addAction(qt::ToQString(caption));
    action->setCheckable(true);
    QObject::connect(action, &QAction::triggered, action, [native, index] {
      // Qt toggles a checkable item on a click; the program alone sets the marks.
      native->actions[static_cast<std::size_t>(index)]->setChecked(
          native->checked[static_cast<std::size_t>(index)]);
      Notify(kMenuClickNotification, native->click, index);
    });
    native->actions.emplace_back(action);
    native->checked.push_back(false);
  }
}

MenuItemArray::~MenuItemArray() {
  for (const QPointer<QAction>& action : native_->actions) {
    delete action;
  }
}

std::int16_t MenuItemArray::count() const {
  return static_cast<std::int16_t>(native_->actions.size());
}

bool MenuItemArray::isChecked(std::int16_t index) const {
  return native_->checked[native_->validIndex(index)];
}

void MenuItemArray::setChecked(std::int16_t index, bool checked) {
  const std::size_t i = native_->validIndex(index);
  native_->checked[i] = checked;
  native_->actions[i]->setChecked(checked);
}

void MenuItemArray::onClick(std::function<void(std::int16_t index)> handler) {
  native_->click = std::move(handler);
}

namespace qt {

QMenu* MenuOf(const Menu& menu) { return menu.native().menu; }

QAction* ActionOf(const MenuItemArray& items, std::int16_t index) {
  const MenuItemArray::Native& native = items.native();
  return native.actions[native.validIndex(index)];
}

}  // namespace qt

}  // namespace tolvarn::platform
