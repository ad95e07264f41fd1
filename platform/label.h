#pragma once

#include <string>
#include <string_view>

#include "platform/control.h"

namespace tolvarn::platform {

class Form;

// A one-line label in the colours of a text field. Captions are UTF-8.
class Label : public Control {
 public:
  explicit Label(Form& form);
  ~Label();

  void setCaption(std::string_view caption);
  std::string caption() const;
};

}  // namespace tolvarn::platform
