#include "platform/message_box.h"

#include <QMessageBox>

#include "platform/form.h"
#include "platform/qt/qt_access.h"

namespace tolvarn::platform {

namespace {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void ShowInformation(Form& owner, std::string_view text, std::string_view title) {
  QMessageBox box(QMessageBox::Information, ToQString(title), ToQString(text), QMessageBox::Ok,
                  qt::WindowOf(owner));
  box.setWindowModality(Qt::ApplicationModal);
  // Plain text, selectable by mouse and keyboard, so that Ctrl+C copies the coordinates.
  box.setTextFormat(Qt::PlainText);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box.exec();
}

}  // namespace tolvarn::platform
