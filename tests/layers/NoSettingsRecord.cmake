# The headless libraries listed get their settings as values handed in by
# their owner (record/RecordSettings.h, interpreter/state/InterpSettings.h,
# import/ImportSettings.h, controller/ControllerSettings.h,
# motion/engine/EngineSettings.h with the planners' PlannerSettings); none
# reads or writes the program-wide settings record. This check fails on any
# source of theirs that names it.
#   cmake -DSRC=<src folder> -DDIRS="record;interpreter;import;controller;motion" -P NoSettingsRecord.cmake
set(_bad "")
foreach(_d ${DIRS})
  file(GLOB_RECURSE _files ${SRC}/${_d}/*.h ${SRC}/${_d}/*.cpp ${SRC}/${_d}/*.def)
  foreach(_f ${_files})
    file(READ ${_f} _text)
    # A source line's semicolons would split it into list items.
    string(REPLACE ";" "," _text "${_text}")
    string(REGEX MATCHALL "[^\n]*SettingsDataInstance[^\n]*" _lines "${_text}")
    foreach(_l ${_lines})
      file(RELATIVE_PATH _r ${SRC} ${_f})
      string(STRIP "${_l}" _l)
      list(APPEND _bad "${_r}: ${_l}")
    endforeach()
  endforeach()
endforeach()
if(_bad)
  list(JOIN _bad "\n" _text)
  message(FATAL_ERROR "sources of libraries that take their settings as values read the settings record:\n${_text}")
endif()
