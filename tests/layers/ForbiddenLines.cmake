# The scanner behind the checks that a rule is written in one place: fails
# with every line of the files FILES (globs below SRC) that matches PATTERN,
# except in files whose path matches EXCEPT, under the heading WHAT.
# Included by the check scripts after they set those four.
file(GLOB_RECURSE _files ${FILES})
set(_bad "")  # a string: the lines hold semicolons
foreach(_f ${_files})
  if(EXCEPT AND _f MATCHES "${EXCEPT}")
    continue()
  endif()
  file(STRINGS ${_f} _lines REGEX "${PATTERN}")
  foreach(_l ${_lines})
    file(RELATIVE_PATH _r ${SRC} ${_f})
    string(APPEND _bad "\n${_r}: ${_l}")
  endforeach()
endforeach()
if(_bad)
  message(FATAL_ERROR "${WHAT}:${_bad}")
endif()
