#include "platform/qt/modal_box.h"

namespace tolvarn::platform::qt {

void ShowModalBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                  QWidget* parent) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  box.setWindowModality(Qt::ApplicationModal);
  box.setTextFormat(Qt::PlainText);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box.exec();
}

}  // namespace tolvarn::platform::qt
