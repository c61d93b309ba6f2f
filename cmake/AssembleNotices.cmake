# cmake -DENTRIES=<file> -DOUT=<file> -P AssembleNotices.cmake
# Writes THIRD-PARTY-NOTICES from a list of components, one a line, tab-separated: the
# component, where it comes from and its licence, the installed file holding the licence text,
# and (for a licence at the end of a source file) the words its licence text begins with.
# Each text is copied as the package installed it (lines ending in a line feed alone); a missing
# file or marker fails the build.
cmake_minimum_required(VERSION 3.20)
file(STRINGS ${ENTRIES} lines)
set(rule "================================================================================")
set(body "")
set(contents "")
set(n 0)
foreach(line IN LISTS lines)
  string(REPLACE "\t" ";" fields "${line}")
  list(LENGTH fields count)
  list(GET fields 0 component)
  list(GET fields 1 origin)
  list(GET fields 2 path)
  set(marker "")
  if(count GREATER 3)
    list(GET fields 3 marker)
  endif()
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "THIRD-PARTY-NOTICES: ${path} (the licence of ${component}) is missing; run scripts/setup.sh")
  endif()
  file(READ ${path} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  if(marker)
    string(FIND "${text}" "${marker}" at)
    if(at LESS 0)
      message(FATAL_ERROR "THIRD-PARTY-NOTICES: no licence text in ${path}")
    endif()
    string(SUBSTRING "${text}" ${at} -1 text)
    string(REGEX REPLACE "[-\n]*\\*/[ \n]*$" "\n" text "${text}")
  endif()
  math(EXPR n "${n} + 1")
  string(APPEND contents "${n}. ${component}\n   ${origin}\n")
  string(APPEND body "\n${rule}\n${n}. ${component}\n   ${origin}\n${rule}\n\n${text}")
endforeach()
file(WRITE ${OUT}
  "Third-party notices for Orv Sablorne\n\n"
  "Orv Sablorne is under the MIT licence (the file LICENSE beside this one). The module contains,\n"
  "or is shipped with, the components below; each one's licence text follows as its package\n"
  "installed it.\n\n"
  "${contents}${body}")
