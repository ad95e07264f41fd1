#include "platform/menu.h"

#include <QAction>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <string>

#include "catalogue/fatal_error.h"
#include "platform/fatal_boundary.h"
#include "platform/form.h"

namespace tolvarn::platform {

namespace {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

namespace {

// Qt opens a drop-down even for a menu without items. So the menu's entry on the menu bar
// (its menuAction) leads to the drop-down only while the menu holds items; without them it
// is a plain entry that does nothing when chosen.
class EmptyMenuGuard : public QObject {
 public:
  explicit EmptyMenuGuard(QMenu* menu) : QObject(menu), menu_(menu), entry_(menu->menuAction()) {
    menu->installEventFilter(this);
    Update();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == menu_ &&
        (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved)) {
      Update();
      // A removed action may still be in the list while its event is sent.
      QMetaObject::invokeMethod(
          this, [this] { Update(); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void Update() {
    if (menu_ != nullptr && entry_ != nullptr) {
      entry_->setMenu(menu_->isEmpty() ? nullptr : menu_.data());
    }
  }

  QPointer<QMenu> menu_;
  QPointer<QAction> entry_;
};

}  // namespace

struct Menu::Impl {
  QPointer<QMenu> menu;
};

Menu::Menu(Form& form, std::string_view caption) : impl_(std::make_unique<Impl>()) {
  QMenuBar* bar = static_cast<QMainWindow*>(form.widget())->menuBar();
  impl_->menu = bar->addMenu(ToQString(caption));
  new EmptyMenuGuard(impl_->menu);
}

Menu::~Menu() { delete impl_->menu; }

QMenu* Menu::menu() const { return impl_->menu; }

struct MenuItemArray::Impl {
  std::vector<QPointer<QAction>> actions;
  // The check marks as the program set them; a click does not change them by itself.
  std::vector<bool> checked;
  std::function<void(std::int16_t)> click;

  std::size_t Checked(std::int16_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= actions.size()) {
      throw FatalError(ErrorKind::IndexOutOfRange,
                       "menu item " + std::to_string(index) + " is outside 0 to " +
                           std::to_string(static_cast<int>(actions.size()) - 1));
    }
    return static_cast<std::size_t>(index);
  }
};

MenuItemArray::MenuItemArray(Menu& menu, const std::vector<std::string_view>& captions)
    : impl_(std::make_unique<Impl>()) {
  if (captions.size() > static_cast<std::size_t>(INT16_MAX)) {
    throw FatalError(ErrorKind::Overflow, "a menu item array holds at most 32767 items, not " +
                                              std::to_string(captions.size()));
  }
  Impl* impl = impl_.get();
  for (std::string_view caption : captions) {
    const auto index = static_cast<std::int16_t>(impl->actions.size());
    auto* action = menu.menu()->addAction(ToQString(caption));
    action->setCheckable(true);
    QObject::connect(action, &QAction::triggered, action, [impl, index] {
      // Qt toggles a checkable item on a click; the program alone sets the marks.
      impl->actions[static_cast<std::size_t>(index)]->setChecked(
          impl->checked[static_cast<std::size_t>(index)]);
      detail::Notify("menu click", impl->click, index);
    });
    impl->actions.emplace_back(action);
    impl->checked.push_back(false);
  }
}

MenuItemArray::~MenuItemArray() {
  for (const QPointer<QAction>& action : impl_->actions) {
    delete action;
  }
}

std::int16_t MenuItemArray::count() const {
  return static_cast<std::int16_t>(impl_->actions.size());
}

bool MenuItemArray::isChecked(std::int16_t index) const {
  return impl_->checked[impl_->Checked(index)];
}

void MenuItemArray::setChecked(std::int16_t index, bool checked) {
  const std::size_t i = impl_->Checked(index);
  impl_->checked[i] = checked;
  impl_->actions[i]->setChecked(checked);
}

void MenuItemArray::onClick(std::function<void(std::int16_t index)> handler) {
  impl_->click = std::move(handler);
}

QAction* MenuItemArray::action(std::int16_t index) const {
  return impl_->actions[impl_->Checked(index)];
}

}  // namespace tolvarn::platform
