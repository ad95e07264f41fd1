# Every manual page as read from the source tree (man -l): its header names the program and
# the project's version, no placeholder of the build is left in it, and man renders it
# without a warning.
# Usage: cmake -DPAGES=<page;...> -DVERSION=<version> -P man_pages_test.cmake

cmake_minimum_required(VERSION 3.25)

find_program(man man)
set(failures "")
foreach(page IN LISTS PAGES)
  cmake_path(GET page STEM program)
  file(READ ${page} text)
  string(REGEX MATCH "^\\.TH [^\n]*" header "${text}")
  string(TOUPPER "${program}" upper)
  if(NOT header MATCHES "^\\.TH ${upper} 1 [0-9-]+ \"${program} ${VERSION}\" ")
    list(APPEND failures "${page}: the header \"${header}\" does not name ${program} ${VERSION}")
  endif()
  string(REGEX MATCH "@[A-Za-z_]+@" placeholder "${text}")
  if(placeholder)
    list(APPEND failures "${page}: holds the placeholder ${placeholder}")
  endif()
  if(man)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 LC_ALL=C.UTF-8
                            ${man} --warnings -l ${page}
                    OUTPUT_VARIABLE shown ERROR_VARIABLE warnings RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
      list(APPEND failures "${page}: man ended with ${status}: ${warnings}")
    elseif(NOT shown MATCHES "${program} ${VERSION}")
      list(APPEND failures "${page}: man shows no \"${program} ${VERSION}\"")
    endif()
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n" message)
  message(FATAL_ERROR "${message}")
endif()
