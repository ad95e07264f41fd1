# Checks every #include of the program's own code against the layering:
#   catalogue/  the standard library and catalogue/ alone;
#   platform/   catalogue/ and platform/; its public headers (platform/*.h) and its shared
#               code (platform/internal/) the standard library and public headers alone;
#               each backend (platform/qt/, platform/win32/) not the other's toolkit or files;
#   viewer/     the standard library, catalogue/, platform's public headers and viewer/;
#   app/        as viewer/;
#   tools/      catalogue/, platform/bmp/ and tools/, and no toolkit.
# A file named for a system (*_posix.cpp, *_win32.cpp) may also include that system's
# headers, wherever the standard library alone is the rule. Nothing includes upward.
# Usage: cmake -DROOT=<source folder> -P include_rules.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -P include_rules.cmake")
endif()

set(standard_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv
  chrono cinttypes climits clocale cmath compare complex concepts condition_variable
  coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar
  cwchar cwctype deque exception execution filesystem format forward_list fstream
  functional future initializer_list iomanip ios iosfwd iostream istream iterator latch
  limits list locale map memory memory_resource mutex new numbers numeric optional ostream
  queue random ranges ratio regex scoped_allocator semaphore set shared_mutex
  source_location span sstream stack stdexcept stop_token streambuf string string_view
  syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map
  unordered_set utility valarray variant vector version)
set(qt_header "^Q")
set(win32_header "^(windows|winuser|wingdi|commctrl|shellapi|windowsx)\\.h$")

set(violations "")
macro(violation file included reason)
  list(APPEND violations "${file} includes ${included}: ${reason}")
endmacro()

# The rule of one file: which project paths (patterns) its quoted includes may name, and
# whether its angle-bracket includes must come from the standard library.
function(rule_of file out_allowed out_standard_only out_layer)
  set(standard_only FALSE)
  if(file MATCHES "^catalogue/")
    set(layer catalogue)
    set(allowed "catalogue/")
    set(standard_only TRUE)
  elseif(file MATCHES "^platform/[^/]+$")
    set(layer "platform's public headers")
    set(allowed "catalogue/" "platform/[^/]+$")
    set(standard_only TRUE)
  elseif(file MATCHES "^platform/internal/")
    set(layer "platform/internal")
    set(allowed "catalogue/" "platform/[^/]+$" "platform/internal/")
    set(standard_only TRUE)
  elseif(file MATCHES "^platform/bmp/")
    set(layer "platform/bmp")
    set(allowed "catalogue/" "platform/bmp/")
  elseif(file MATCHES "^platform/qt/")
    set(layer "platform/qt")
    set(allowed "catalogue/" "platform/[^/]+$" "platform/internal/" "platform/bmp/"
                "platform/qt/")
  elseif(file MATCHES "^platform/win32/")
    set(layer "platform/win32")
    set(allowed "catalogue/" "platform/[^/]+$" "platform/internal/" "platform/bmp/"
                "platform/win32/")
  elseif(file MATCHES "^(viewer|app)/")
    set(layer ${CMAKE_MATCH_1})
    set(allowed "catalogue/" "platform/[^/]+$" "viewer/")
    set(standard_only TRUE)
  elseif(file MATCHES "^tools/")
    set(layer tools)
    set(allowed "catalogue/" "platform/bmp/" "tools/")
  endif()
  if(file MATCHES "_(posix|win32)\\.cpp$")
    set(standard_only FALSE)
  endif()
  set(${out_allowed} "${allowed}" PARENT_SCOPE)
  set(${out_standard_only} ${standard_only} PARENT_SCOPE)
  set(${out_layer} "${layer}" PARENT_SCOPE)
endfunction()

set(checked_catalogue 0)
set(checked_viewer 0)
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/catalogue/*.[ch]* ${ROOT}/platform/*.[ch]*
     ${ROOT}/viewer/*.[ch]* ${ROOT}/app/*.[ch]* ${ROOT}/tools/*.[ch]*)
foreach(file IN LISTS sources)
  if(NOT file MATCHES "\\.(h|cpp)$")
    continue()
  endif()
  if(file MATCHES "^catalogue/")
    math(EXPR checked_catalogue "${checked_catalogue} + 1")
  elseif(file MATCHES "^viewer/")
    math(EXPR checked_viewer "${checked_viewer} + 1")
  endif()
  rule_of(${file} allowed standard_only layer)
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(included ${CMAKE_MATCH_2})
    set(bracket ${CMAKE_MATCH_1})
    # A project path is checked as one, whichever brackets name it.
    if(included MATCHES "^(catalogue|platform|viewer|app|tools)/")
      set(bracket "\"")
    endif()
    if(bracket STREQUAL "<")
      if(standard_only AND NOT included IN_LIST standard_headers)
        violation(${file} "<${included}>" "${layer} uses the standard library alone")
      elseif(file MATCHES "^(tools|platform/win32)/" AND included MATCHES "${qt_header}")
        violation(${file} "<${included}>" "${layer} uses no Qt header")
      elseif(file MATCHES "^(tools|platform/qt)/" AND included MATCHES "${win32_header}")
        violation(${file} "<${included}>" "${layer} uses no Win32 header")
      endif()
    elseif(included MATCHES "/")
      set(permitted FALSE)
      foreach(prefix IN LISTS allowed)
        if(included MATCHES "^${prefix}")
          set(permitted TRUE)
        endif()
      endforeach()
      if(NOT permitted)
        string(REPLACE "[^/]+$" "<public header>" readable "${allowed}")
        string(REPLACE ";" ", " readable "${readable}")
        violation(${file} "\"${included}\"" "${layer} may include only ${readable}")
      endif()
    endif()
  endforeach()
endforeach()

if(checked_catalogue EQUAL 0 OR checked_viewer EQUAL 0)
  message(FATAL_ERROR "no sources found under ${ROOT}/catalogue or ${ROOT}/viewer")
endif()
if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "the layering is broken:\n${text}")
endif()
