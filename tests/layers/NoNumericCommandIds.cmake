# A command's number is written once, in core/CommandIds.h: "Keys.txt", the
# toolbar layouts and other programs store the numbers, and a number written
# anywhere else hides which command is meant and drifts when a family grows.
# This check lists every place outside that header that passes, compares or
# stores a command id as an integer literal:
#   - a call of the dispatcher, the item table, the menus or the state rules
#     with a literal id (ExecuteCommand(228), GetItem(163), Sub(m, 187, ...));
#   - a range of ids (In(id, 3, 111));
#   - a constant or table of ids (constexpr int homeItem = 1004,
#     coordCommands[] = { 881, ... }, the toolbars' default buttons, a menu's
#     { 185, 186, sep } list, a { 166, &SettingsData::... } row);
#   - in files that deal with commands (elsewhere an "id" is often a combo
#     box entry): an id variable compared with or offset by a literal
#     (id == 897, id >= 1144, id - 265, 276 + slot) and a case label of 100
#     or more in a switch over an id.
# 0 (no command) and -1 (none, a separator) are not ids and may stay, and so
# may 1 in a comparison (id < 1: not an id at all). The engine's control word
# compared with a number (ctrl == 8) is listed too: MotionCmd::Ctrl names it.
#   cmake -DSRC=<src folder> [-DTOOLS=<tools folder>] -P NoNumericCommandIds.cmake
set(_roots ${SRC})
if(TOOLS)
  list(APPEND _roots ${TOOLS})
endif()
set(_files "")
foreach(_root ${_roots})
  file(GLOB_RECURSE _found ${_root}/*.h ${_root}/*.cpp)
  list(APPEND _files ${_found})
endforeach()
list(FILTER _files EXCLUDE REGEX "/core/CommandIds\\.h$")

# An id literal: 1 .. 9999 (2 .. 9999 where 1 could be "the first id" or a
# count). Square brackets are read as <lb> and <rb> (a CMake list would not
# split inside them), semicolons as <sc>.
set(_n "[1-9][0-9]*")
set(_n2 "([2-9]|[1-9][0-9]+)")
set(_end "([^0-9.]|$)")
set(_idvar "(^|[^A-Za-z0-9_])([A-Za-z_]*Id|id|[a-z]*Item)")
set(_calls "ExecuteCommand|GetItem|SetItemText|AddMenuItem|GetItemFullText|GetKeyForCommand|RefreshStates|RefreshItemState|CreateItem|PathOf|InitialTick|GetCommandScript|IsHeldJog|JogCommandBits|JogOfCommand|CoordDialogKind|SetTick|ItemOn|Ticked|Range|AxisToZero")
# Everywhere: calls, ranges, tables.
set(_patterns
  # a literal id as the first argument, or after the command or menu object
  "(^|[^A-Za-z0-9_])(${_calls})\\( *${_n} *[,)]"
  "(^|[^A-Za-z0-9_])(${_calls}|Sub|AddSubMenu)\\( *[A-Za-z_.>-]+, *${_n} *[,)]"
  # a handler row
  "(^|[^A-Za-z0-9_])t\\.Add\\( *${_n} *[,)]"
  # a range of ids
  "(^|[^A-Za-z0-9_])In\\( *[A-Za-z_.>-]+ *, *${_n} *,"
  "(^|[^A-Za-z0-9_])In\\( *[A-Za-z_.>-]+ *, *[A-Za-z_:]+ *, *${_n} *\\)"
  # a constant or table of ids
  "(^|[^A-Za-z0-9_])([a-zA-Z]*(Id|Item|Menu|Ids|Items|Commands)|ids)(<lb>[0-9]*<rb>)? *= *(\\{ *)?${_n2}${_end}"
  "MyToolbarItemFactory\\( *listener, *\\{ *(-1, *)*${_n}"
  "(^|[^A-Za-z0-9_])(Items|Of)\\( *([A-Za-z_]+, *)?\\{ *(sep, *)*${_n}"
  "\\{ *${_n}, *&SettingsData::"
  # the engine's control word: MotionCmd::Ctrl names its values
  "(^|[^A-Za-z0-9_])(ctrl|GetCtrl\\(\\)) *(==|!=|<=|>=|<|>) *[0-9]"
  "<lb><rb> *= *\\{ *\\{ *${_n} *, *${_n} *\\}"
)
# In files that deal with commands only (an "id" elsewhere is often a combo
# box entry or a record number): an id compared with or offset by a literal,
# a literal plus a slot or entry number, a case label of 100 or more in a
# switch over an id.
set(_commandFile "CommandId::|command/|CommandInstance|CommandBindingTable|CommandItem|GetCommandScript")
set(_idPatterns
  "${_idvar} *(==|!=|<=|>=|<|>) *${_n2}${_end}"
  "${_idvar} *- *${_n2}${_end}"
  "(^|[^A-Za-z0-9_.])[0-9][0-9][0-9]+ *\\+ *(slot|n|[a-z]+->slot)([^A-Za-z0-9_]|$)"
)
set(_case "case [1-9][0-9][0-9]+:")

set(_bad "")
foreach(_f ${_files})
  file(READ ${_f} _text)
  string(REPLACE ";" "<sc>" _text "${_text}")
  string(REPLACE "[" "<lb>" _text "${_text}")
  string(REPLACE "]" "<rb>" _text "${_text}")
  set(_use ${_patterns})
  if(_text MATCHES "${_commandFile}")
    list(APPEND _use ${_idPatterns})
    if(_text MATCHES "switch \\(([A-Za-z_]*Id|id)\\)")
      list(APPEND _use "${_case}")
    endif()
  endif()
  set(_hit OFF)
  foreach(_p ${_use})
    if(_text MATCHES "${_p}")
      set(_hit ON)
      break()
    endif()
  endforeach()
  if(NOT _hit)
    continue()
  endif()
  string(REPLACE "\n" ";" _lines "${_text}")
  file(RELATIVE_PATH _r ${SRC}/.. ${_f})
  set(_no 0)
  foreach(_l IN LISTS _lines)
    math(EXPR _no "${_no} + 1")
    # Comments may say a number.
    string(REGEX REPLACE "//.*$" "" _code "${_l}")
    foreach(_p ${_use})
      if(_code MATCHES "${_p}")
        string(STRIP "${_l}" _l)
        list(APPEND _bad "  ${_r}:${_no}: ${_l}")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()
if(_bad)
  list(LENGTH _bad _count)
  list(JOIN _bad "\n" _text)
  string(REPLACE "<sc>" ";" _text "${_text}")
  string(REPLACE "<lb>" "[" _text "${_text}")
  string(REPLACE "<rb>" "]" _text "${_text}")
  message(FATAL_ERROR "${_count} command ids written as numbers outside core/CommandIds.h "
                      "(name them there and use CommandId::...):\n${_text}")
endif()
