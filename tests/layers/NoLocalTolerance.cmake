# The motion code's "small enough to be none" values are named once, one per
# meaning, in core/Tolerance.h. A file that defined its own would let two
# parts of a planner disagree about whether a move is empty. This check fails
# on any local definition in the motion libraries.
#   cmake -DSRC=<src folder> -P NoLocalTolerance.cmake
set(FILES ${SRC}/motion/*.h ${SRC}/motion/*.cpp)
set(EXCEPT "")
set(PATTERN "(constexpr|const|static)[ \t]+double[ \t]+[A-Za-z_]*[Ee]ps[A-Za-z_]*[ \t]*=")
set(WHAT "tolerances defined outside core/Tolerance.h")
include(${CMAKE_CURRENT_LIST_DIR}/ForbiddenLines.cmake)
