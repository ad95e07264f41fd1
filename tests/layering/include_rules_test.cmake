# The layering check against small source trees, each clean but for one seeded include:
# every case must fail and name the include, and the clean tree must pass.
# Usage: cmake -DCHECK=<include_rules.cmake> -DBACKENDS=<platform/backends.cmake>
#              -DWORK=<scratch folder> -P include_rules_test.cmake
cmake_minimum_required(VERSION 3.25)

# file | line written into it | what the report must name ("" for the clean tree)
set(cases
  "catalogue/extra.cpp|#include \"platform/form.h\"|catalogue/extra.cpp includes \"platform/form.h\""
  "catalogue/extra.cpp|#include <unistd.h>|catalogue/extra.cpp includes <unistd.h>"
  "catalogue/file_posix.cpp|#include <unistd.h>|"
  "platform/extra.h|#include <QImage>|platform/extra.h includes <QImage>"
  "platform/extra.h|#include \"platform/qt/qt_access.h\"|platform/extra.h includes \"platform/qt/qt_access.h\""
  "platform/internal/extra.cpp|#include <windows.h>|platform/internal/extra.cpp includes <windows.h>"
  "platform/qt/extra.cpp|#include \"viewer/main_window.h\"|platform/qt/extra.cpp includes \"viewer/main_window.h\""
  "platform/qt/extra.cpp|#include <QWidget>|"
  "platform/win32/extra.cpp|#include \"platform/qt/qt_access.h\"|platform/win32/extra.cpp includes \"platform/qt/qt_access.h\""
  "platform/win32/extra.cpp|#include <QWidget>|platform/win32/extra.cpp includes <QWidget>"
  "platform/qt/extra.cpp|#include <windows.h>|platform/qt/extra.cpp includes <windows.h>"
  "platform/qt/extra.cpp|#include <X11/Xlib.h>|platform/qt/extra.cpp includes <X11/Xlib.h>"
  "platform/qt/extra.cpp|#include <unistd.h>|"
  "platform/fresh/extra.cpp|#include \"platform/qt/qt_access.h\"|platform/fresh/extra.cpp includes \"platform/qt/qt_access.h\""
  "platform/fresh/extra.cpp|#include <QWidget>|platform/fresh/extra.cpp includes <QWidget>"
  "platform/fresh/extra.cpp|#include \"platform/fresh/widgets.h\"|"
  "platform/internal/extra.cpp|#include \"bmp/bmp_file.h\"|"
  "bmp/extra.cpp|#include <QImage>|bmp/extra.cpp includes <QImage>"
  "bmp/extra.cpp|#include <sys/mman.h>|bmp/extra.cpp includes <sys/mman.h>"
  "bmp/pages_posix.cpp|#include <sys/mman.h>|"
  "bmp/extra.cpp|#include <immintrin.h>|"
  "bmp/extra.cpp|#include \"platform/picture.h\"|bmp/extra.cpp includes \"platform/picture.h\""
  "bmp/extra.cpp|#include \"catalogue/location_table.h\"|bmp/extra.cpp includes \"catalogue/location_table.h\""
  "bmp/extra.cpp|#include \"catalogue/fatal_error.h\"|"
  "catalogue/extra.cpp|#include \"bmp/bmp_file.h\"|catalogue/extra.cpp includes \"bmp/bmp_file.h\""
  "viewer/extra.cpp|#include \"bmp/bmp_file.h\"|viewer/extra.cpp includes \"bmp/bmp_file.h\""
  "tools/extra.cpp|#include \"bmp/bmp_encoder.h\"|"
  "tools/extra.cpp|#include <windows.h>|tools/extra.cpp includes <windows.h>"
  "viewer/extra.cpp|  #  include <QtWidgets/QWidget>|viewer/extra.cpp includes <QtWidgets/QWidget>"
  "viewer/extra.cpp|#include \"platform/qt/qt_access.h\"|viewer/extra.cpp includes \"platform/qt/qt_access.h\""
  "viewer/extra.cpp|#include \"app/x.h\"|viewer/extra.cpp includes \"app/x.h\""
  "app/extra.cpp|#include \"platform/internal/geometry.h\"|app/extra.cpp includes \"platform/internal/geometry.h\""
  "tools/extra.cpp|#include \"viewer/main_window.h\"|tools/extra.cpp includes \"viewer/main_window.h\""
  "tools/extra.cpp|#include <QImage>|tools/extra.cpp includes <QImage>"
  "platform/qt/extra.cpp|#include <viewer/main_window.h>|platform/qt/extra.cpp includes \"viewer/main_window.h\""
  "viewer/extra.cpp|#include \"platform/form.h\"|"
)

set(failures "")
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 line)
  list(LENGTH fields count)
  set(expected "")
  if(count GREATER 2)
    list(GET fields 2 expected)
  endif()
  math(EXPR index "${index} + 1")
  set(root ${WORK}/case${index})
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/catalogue/table.h "#pragma once\n#include <string>\n")
  file(WRITE ${root}/viewer/window.cpp
       "#include \"catalogue/table.h\"\n#include \"platform/form.h\"\n#include <vector>\n")
  file(WRITE ${root}/${file} "${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DBACKENDS=${BACKENDS} -P ${CHECK}
                  RESULT_VARIABLE status ERROR_VARIABLE report)
  string(REGEX REPLACE "[ \n]+" " " report "${report}")
  if(expected STREQUAL "")
    if(NOT status EQUAL 0)
      list(APPEND failures "${file} with '${line}' should pass, got: ${report}")
    endif()
  elseif(status EQUAL 0)
    list(APPEND failures "${file} with '${line}' should fail, but passed")
  else()
    string(FIND "${report}" "${expected}" at)
    if(at EQUAL -1)
      list(APPEND failures "${file} with '${line}' should name '${expected}', got: ${report}")
    endif()
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
