# A quoted include is first looked up beside the including file, and a path
# that climbs out of that folder ("../x.h", "record/../x.h") would reach
# headers of a library the file does not link. Every include in src/ names
# its folder from src/ instead; this check fails on any that climbs.
#   cmake -DSRC=<src folder> -P NoParentIncludes.cmake
set(FILES ${SRC}/*.h ${SRC}/*.cpp ${SRC}/*.def)
set(EXCEPT "")
set(PATTERN "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\\.\\.")
set(WHAT "includes that climb out of their folder")
include(${CMAKE_CURRENT_LIST_DIR}/ForbiddenLines.cmake)
