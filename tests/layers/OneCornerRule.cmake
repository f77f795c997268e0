# How sharp a corner is, and the margin its angles get, are decided in one
# place (motion/planner/maths/CornerMaths): a planner or the engine that
# compared an angle with the join or break angle itself, or measured a corner
# angle itself, would drift from the others. This check fails on any such
# line outside that file.
#   cmake -DSRC=<src folder> -P OneCornerRule.cmake
set(FILES ${SRC}/motion/*.h ${SRC}/motion/*.cpp)
set(EXCEPT "/maths/CornerMaths\\.(h|cpp)$")
set(PATTERN "motion(Join|Break)Angle\\[[^]]*\\][ \t]*[-+<>]|[<>]=?[ \t]*[a-z.>-]*motion(Join|Break)Angle|AngleTo\\(")
set(WHAT "corner tests outside motion/planner/maths/CornerMaths")
include(${CMAKE_CURRENT_LIST_DIR}/ForbiddenLines.cmake)
