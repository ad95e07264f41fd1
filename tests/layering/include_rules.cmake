# Checks every #include of the program's own code against the layering:
#   catalogue/  the standard library and catalogue/ alone;
#   bmp/        the standard library, the compiler's vector intrinsics and bmp/; of
#               catalogue/ only FatalError, the one way of opening a file and the UTF-8 file
#               names, since the codec reports as every layer does and opens files by the
#               catalogue's policy;
#   platform/   its public headers (platform/*.h) and its shared code (platform/internal/)
#               the standard library, catalogue/, bmp/ and public headers alone; each backend,
#               any folder platform/<backend>/ besides internal/, also platform/internal/ and
#               its own folder, and in angle brackets only its own toolkit's and system's
#               headers as platform/backends.cmake lists them, never another backend's files;
#   viewer/     the standard library, catalogue/, platform's public headers and viewer/;
#   app/        as viewer/, and app/;
#   tools/      catalogue/, bmp/ and tools/, and no backend's toolkit.
# A file named for a system (*_posix.cpp, *_win32.cpp) may also include that system's
# headers, wherever the standard library alone is the rule. Nothing includes upward.
# Usage: cmake -DROOT=<source folder> [-DBACKENDS=<backends.cmake>] -P include_rules.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR
          "usage: cmake -DROOT=<source folder> [-DBACKENDS=<backends.cmake>] -P include_rules.cmake")
endif()
if(NOT BACKENDS)
  set(BACKENDS ${ROOT}/platform/backends.cmake)
endif()
include(${BACKENDS})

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
set(intrinsics_header "^(immintrin|arm_neon|wasm_simd128)\\.h$")

set(violations "")
macro(violation file included reason)
  list(APPEND violations "${file} includes ${included}: ${reason}")
endmacro()

# The rule of one file: which project paths (patterns) its quoted includes may name; whether
# its angle-bracket includes must come from the standard library; and, for a backend, which
# other angle-bracket includes it may have.
function(rule_of file out_allowed out_standard_only out_layer out_backend)
  set(standard_only FALSE)
  set(backend "")
  if(file MATCHES "^catalogue/")
    set(layer catalogue)
    set(allowed "catalogue/")
    set(standard_only TRUE)
  elseif(file MATCHES "^bmp/")
    set(layer bmp)
    set(allowed "catalogue/(fatal_error|input_file|utf8_path)\\.h$" "bmp/")
    set(standard_only TRUE)
  elseif(file MATCHES "^platform/[^/]+$")
    set(layer "platform's public headers")
    set(allowed "catalogue/" "platform/[^/]+$")
    set(standard_only TRUE)
  elseif(file MATCHES "^platform/internal/")
    set(layer "platform/internal")
    set(allowed "catalogue/" "bmp/" "platform/[^/]+$" "platform/internal/")
    set(standard_only TRUE)
  elseif(file MATCHES "^platform/([^/]+)/")
    set(backend ${CMAKE_MATCH_1})
    set(layer "platform/${backend}")
    set(allowed "catalogue/" "bmp/" "platform/[^/]+$" "platform/internal/" "platform/${backend}/")
  elseif(file MATCHES "^viewer/")
    set(layer viewer)
    set(allowed "catalogue/" "platform/[^/]+$" "viewer/")
    set(standard_only TRUE)
  elseif(file MATCHES "^app/")
    set(layer app)
    set(allowed "catalogue/" "platform/[^/]+$" "viewer/" "app/")
    set(standard_only TRUE)
  elseif(file MATCHES "^tools/")
    set(layer tools)
    set(allowed "catalogue/" "bmp/" "tools/")
  endif()
  if(file MATCHES "_(posix|win32|web)\\.cpp$")
    set(standard_only FALSE)
  endif()
  set(${out_allowed} "${allowed}" PARENT_SCOPE)
  set(${out_standard_only} ${standard_only} PARENT_SCOPE)
  set(${out_layer} "${layer}" PARENT_SCOPE)
  set(${out_backend} "${backend}" PARENT_SCOPE)
endfunction()

# The backend whose toolkit a header belongs to, or "".
function(toolkit_of included out_backend)
  set(owner "")
  foreach(backend IN LISTS tolvarn_backends)
    if(tolvarn_toolkit_headers_${backend} AND included MATCHES "${tolvarn_toolkit_headers_${backend}}")
      set(owner ${backend})
    endif()
  endforeach()
  set(${out_backend} "${owner}" PARENT_SCOPE)
endfunction()

set(checked_catalogue 0)
set(checked_viewer 0)
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/catalogue/*.[ch]* ${ROOT}/bmp/*.[ch]*
     ${ROOT}/platform/*.[ch]*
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
  rule_of(${file} allowed standard_only layer backend)
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(included ${CMAKE_MATCH_2})
    set(bracket ${CMAKE_MATCH_1})
    # A project path is checked as one, whichever brackets name it.
    if(included MATCHES "^(catalogue|bmp|platform|viewer|app|tools)/")
      set(bracket "\"")
    endif()
    if(bracket STREQUAL "<")
      toolkit_of(${included} toolkit)
      set(own_system "${tolvarn_system_headers_${backend}}")
      if(included IN_LIST standard_headers)
      elseif(backend AND toolkit AND NOT toolkit STREQUAL backend)
        violation(${file} "<${included}>" "${layer} uses no header of the ${toolkit} toolkit")
      elseif(file MATCHES "_(posix|win32|web)\\.cpp$")
      elseif(layer STREQUAL "bmp" AND included MATCHES "${intrinsics_header}")
      elseif(backend)
        if(NOT toolkit STREQUAL backend AND NOT (own_system AND included MATCHES "${own_system}"))
          violation(${file} "<${included}>" "${layer} uses the standard library, its toolkit and its system's headers as platform/backends.cmake lists them")
        endif()
      elseif(standard_only)
        violation(${file} "<${included}>" "${layer} uses the standard library alone")
      elseif(toolkit)
        violation(${file} "<${included}>" "${layer} uses no header of the ${toolkit} toolkit")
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
