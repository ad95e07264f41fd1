/*
 * Shows an information box over the owner's window through the shared modal box, returning once
 * the user has closed it.
 */
#include "platform/message_box.h"

#include "platform/form.h"
#include "platform/qt/modal_box.h"
#include "platform/qt/qt_access.h"
#include "platform/qt/qt_text.h"

namespace tolvarn::platform {

void ShowInformation(Form& owner, std::string_view text, std::string_view title) {
  qt::ShowModalBox(QMessageBox::Information, qt::ToQString(title), qt::ToQString(text),
                   qt::WindowOf(owner));
}

}  // namespace tolvarn::platform
