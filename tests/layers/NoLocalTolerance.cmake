# The motion code's "small enough to be none" values are named once, one per
# meaning, in core/Tolerance.h. A file that defined its own would let two
# parts of a planner disagree about whether a move is empty. This check fails
# on any local definition in the motion libraries.
#   cmake -DSRC=<src folder> -P NoLocalTolerance.cmake
file(GLOB_RECURSE _files ${SRC}/motion/*.h ${SRC}/motion/*.cpp)
set(_bad "")  # a string: the lines hold semicolons
foreach(_f ${_files})
  file(STRINGS ${_f} _lines REGEX "(constexpr|const|static)[ \t]+double[ \t]+[A-Za-z_]*[Ee]ps[A-Za-z_]*[ \t]*=")
  foreach(_l ${_lines})
    file(RELATIVE_PATH _r ${SRC} ${_f})
    string(APPEND _bad "\n${_r}: ${_l}")
  endforeach()
endforeach()
if(_bad)
  message(FATAL_ERROR "tolerances defined outside core/Tolerance.h:${_bad}")
endif()
