#include "platform/qt/modal_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>
#include <QSpacerItem>
#include <algorithm>

namespace tolvarn::platform::qt {

namespace {

// Room in the title bar beside the title: the frame's icon and its three buttons.
constexpr int kTitleBarAllowance = 160;

// A message box whose Ctrl+C copies the whole box, and which is wide enough for its title
// and the first line of its text.
class ModalBox : public QMessageBox {
 public:
  ModalBox(QMessageBox::Icon icon, const QString& title, const QString& text, QWidget* parent)
      : QMessageBox(icon, title, text, QMessageBox::Ok, parent),
        label_(findChild<QLabel*>("qt_msgbox_label")),
        widener_(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed)) {
    setWindowModality(Qt::ApplicationModal);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (label_ != nullptr) {
      label_->installEventFilter(this);
    }
    // A row of no height across the whole box: its width sets the box's least width.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
      grid->addItem(widener_, 0, 0, 1, grid->columnCount());
    } else {
      delete widener_;
      widener_ = nullptr;
    }
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Copy)) {
      if (label_ != nullptr && label_->hasSelectedText()) {
        QCoreApplication::sendEvent(label_, event);
      } else {
        copyWholeBox();
      }
      return;
    }
    QMessageBox::keyPressEvent(event);
  }

  // The label copies a selection itself; without one it would copy nothing.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) && !label_->hasSelectedText()) {
      copyWholeBox();
      return true;
    }
    return QMessageBox::eventFilter(watched, event);
  }

  // Qt has sized the box by its text alone, wrapping a long first line at half the screen
  // and allowing the title little room; the widening row makes Qt size it again.
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (widener_ == nullptr || label_ == nullptr) {
      return;
    }
    const QString firstLine = label_->text().section('\n', 0, 0).remove('\r');
    // Two pixels of slack for the label's own rounding of the line's width.
    const int forText =
        width() - label_->width() + label_->fontMetrics().horizontalAdvance(firstLine) + 2;
    const int forTitle =
        QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(windowTitle()) +
        kTitleBarAllowance;
    const int wanted = std::min(std::max(forText, forTitle), widestBox());
    if (wanted <= width()) {
      return;
    }
    const QMargins margins = layout()->contentsMargins();
    widener_->changeSize(wanted - margins.left() - margins.right(), 0, QSizePolicy::Fixed,
                         QSizePolicy::Fixed);
    layout()->invalidate();
    QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
  }

 private:
  // The widest box Qt itself allows on this screen; wider, Qt would squeeze the text.
  int widestBox() const {
    const int screenWidth = screen()->availableGeometry().width();
    return screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
  }

  // The whole box in the layout of the system message box's own copy on Windows, so that
  // what a player pastes looks the same on either system: the title, the text as shown and each
  // button's caption followed by three blanks, separated by lines of 27 dashes, every line ended by
  // CR LF:
  //   ---------------------------\r\n
  //   Teleport coordinates\r\n
  //   ---------------------------\r\n
  //   [Castle]\r\n\r\nAlt+214 Teleport coordinates: 1AE, F5, 0 \r\n
  //   ---------------------------\r\n
  //   OK   \r\n
  //   ---------------------------\r\n
  void copyWholeBox() const {
    const QString rule = QStringLiteral("---------------------------\r\n");
    QString buttons;
    for (const QAbstractButton* button : this->buttons()) {
      buttons += QString(button->text()).remove('&') + QStringLiteral("   ");
    }
    QGuiApplication::clipboard()->setText(rule + windowTitle() + QStringLiteral("\r\n") + rule +
                                          text() + QStringLiteral("\r\n") + rule + buttons +
                                          QStringLiteral("\r\n") + rule);
  }

  QLabel* label_;
  QSpacerItem* widener_;
};

}  // namespace

void ShowModalBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                  QWidget* parent) {
  ModalBox box(icon, title, text, parent);
  box.exec();
}

}  // namespace tolvarn::platform::qt
