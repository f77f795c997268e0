# A quoted include is first looked up beside the including file, and a path
# that climbs out of that folder ("../x.h", "record/../x.h") would reach
# headers of a library the file does not link. Every include in src/ names
# its folder from src/ instead; this check fails on any that climbs.
#   cmake -DSRC=<src folder> -P NoParentIncludes.cmake
file(GLOB_RECURSE _files ${SRC}/*.h ${SRC}/*.cpp ${SRC}/*.def)
set(_bad "")
foreach(_f ${_files})
  file(STRINGS ${_f} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\.")
  foreach(_l ${_lines})
    file(RELATIVE_PATH _r ${SRC} ${_f})
    list(APPEND _bad "${_r}: ${_l}")
  endforeach()
endforeach()
if(_bad)
  list(JOIN _bad "\n" _text)
  message(FATAL_ERROR "includes that climb out of their folder:\n${_text}")
endif()
