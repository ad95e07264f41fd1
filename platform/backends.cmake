# What a window-system backend is, written once for the build and the layering check.
#
# A backend lives in platform/<name>/ and implements every public header named in
# tolvarn_platform_contract in a file of the same name: platform/<name>/form.cpp implements
# platform/form.h, and so on, unless tolvarn_shared_parts_<name> names a source of
# platform/internal that implements it for every backend that takes it. (Picture::load and
# Picture::prefetch are shared, in platform/internal/picture_load.cpp; the backend writes
# Picture::decode and decodeWhole.) Its CMakeLists.txt adds its other sources to the target
# `platform` and links its toolkit. A new backend is its folder and its name in
# tolvarn_backends, with the patterns of the headers it may include.

set(tolvarn_backends qt win32 web)

set(tolvarn_platform_contract
  application.h
  control.h
  form.h
  label.h
  menu.h
  message_box.h
  picture.h
  picture_box.h
  scroll_bar.h
)

# Per backend, the public headers it implements with shared code, as header=source: a
# backend that holds pictures as the codec decoded them (platform/internal/picture_pixels.h)
# takes Picture's members from picture_pixels.cpp.
set(tolvarn_shared_parts_qt "")
set(tolvarn_shared_parts_win32 picture.h=internal/picture_pixels.cpp)
set(tolvarn_shared_parts_web picture.h=internal/picture_pixels.cpp)

# Per backend, regular expressions over the names its files include in angle brackets:
# its toolkit's headers, which no other code may include, and the system's headers it uses
# besides the standard library.
set(tolvarn_toolkit_headers_qt "^Q")
set(tolvarn_system_headers_qt "^(fcntl|unistd|sys/resource)\\.h$")
set(tolvarn_toolkit_headers_win32 "^(windows|winuser|wingdi|commctrl|shellapi|windowsx)\\.h$")
set(tolvarn_system_headers_win32 "")
set(tolvarn_toolkit_headers_web "^emscripten(\\.h|/)")
set(tolvarn_system_headers_web "")
