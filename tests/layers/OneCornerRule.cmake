# How sharp a corner is, and the margin its angles get, are decided in one
# place (motion/planner/maths/CornerMaths): a planner or the engine that
# compared an angle with the join or break angle itself, or measured a corner
# angle itself, would drift from the others. This check fails on any such
# line outside that file.
#   cmake -DSRC=<src folder> -P OneCornerRule.cmake
file(GLOB_RECURSE _files ${SRC}/motion/*.h ${SRC}/motion/*.cpp)
set(_bad "")  # a string: the lines hold semicolons
foreach(_f ${_files})
  if(_f MATCHES "/maths/CornerMaths\\.(h|cpp)$")
    continue()
  endif()
  file(STRINGS ${_f} _lines REGEX "motion(Join|Break)Angle\\[[^]]*\\][ \t]*[-+<>]|[<>]=?[ \t]*[a-z.>-]*motion(Join|Break)Angle|AngleTo\\(")
  foreach(_l ${_lines})
    file(RELATIVE_PATH _r ${SRC} ${_f})
    string(APPEND _bad "\n${_r}: ${_l}")
  endforeach()
endforeach()
if(_bad)
  message(FATAL_ERROR "corner tests outside motion/planner/maths/CornerMaths:${_bad}")
endif()
