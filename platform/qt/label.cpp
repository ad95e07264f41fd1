#include "platform/label.h"

#include <QLabel>

#include "platform/form.h"
#include "platform/qt/qt_access.h"
#include "platform/qt/qt_text.h"

namespace tolvarn::platform {

namespace {

QLabel* NewLabel(Form& form) {
  auto* label = new QLabel(qt::ClientAreaOf(form));
  // A text field's colours; plain text, so that a place name is never read as markup.
  label->setAutoFillBackground(true);
  label->setBackgroundRole(QPalette::Base);
  label->setForegroundRole(QPalette::Text);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setFocusPolicy(Qt::NoFocus);
  return label;
}

}  // namespace

Label::Label(Form& form) : Control(std::make_unique<Native>(Native{NewLabel(form)})) {}

Label::~Label() = default;

void Label::setCaption(std::string_view caption) {
  static_cast<QLabel*>(qt::WidgetOf(*this))->setText(qt::ToQString(caption));
}

std::string Label::caption() const {
  return static_cast<QLabel*>(qt::WidgetOf(*this))->text().toStdString();
}

}  // namespace tolvarn::platform
