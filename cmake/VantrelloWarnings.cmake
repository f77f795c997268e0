# vt_warnings(target): the project's warning set; JUCE's headers come in as SYSTEM includes.
function(vt_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# vt_library(name SOURCES...): one static, position-independent library per
# subsystem folder (the folder that calls it).
#
# Layers are enforced by what each library exports as its include path: not
# all of src/, but a root of its own in the build tree that holds one link,
# named after the folder's path below src/, to that folder:
#   build/inc/vt_core/core -> src/core
#   build/inc/vt_motion_record/record -> src/record
# Linking a library carries its root to the user, so "core/..." is found only
# by code that links vt_core, and an include of a layer that is not linked
# fails to compile.
function(vt_library name)
  add_library(${name} STATIC ${ARGN})
  vt_warnings(${name})
  file(RELATIVE_PATH _sub ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(_root ${CMAKE_BINARY_DIR}/inc/${name})
  get_filename_component(_parent ${_root}/${_sub} DIRECTORY)
  set(_link ${_root}/${_sub})
  # A library that moved to a subfolder of its old folder finds its old link
  # on the way down: remove every link above its own, never what it points at.
  set(_walk ${_root})
  string(REPLACE "/" ";" _parts "${_sub}")
  list(REMOVE_AT _parts -1)
  foreach(_p IN LISTS _parts)
    set(_walk ${_walk}/${_p})
    if(IS_SYMLINK ${_walk})
      file(REMOVE ${_walk})
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${_parent})
  if(IS_SYMLINK ${_link})
    # A build tree configured again for a checkout that moved.
    file(READ_SYMLINK ${_link} _target)
    if(NOT _target STREQUAL CMAKE_CURRENT_SOURCE_DIR)
      file(REMOVE ${_link})
    endif()
  endif()
  if(NOT IS_SYMLINK ${_link})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${_link} SYMBOLIC)
  endif()
  target_include_directories(${name} PUBLIC ${_root})
  set_property(GLOBAL APPEND PROPERTY VT_LIBRARIES ${name})
endfunction()

# vt_check_layer_order(): the libraries were made bottom layer first, so each
# may link only libraries made before it; a library that links one made after
# it stops the configuration with the list of such links. Call it once, after
# the last library.
function(vt_check_layer_order)
  get_property(_libs GLOBAL PROPERTY VT_LIBRARIES)
  set(_made "")
  set(_wrong "")
  foreach(_lib IN LISTS _libs)
    get_target_property(_links ${_lib} LINK_LIBRARIES)
    foreach(_l IN LISTS _links)
      if(_l IN_LIST _libs AND NOT _l IN_LIST _made)
        list(APPEND _wrong "  ${_lib} links ${_l}, which is added after it")
      endif()
    endforeach()
    list(APPEND _made ${_lib})
  endforeach()
  if(_wrong)
    list(JOIN _wrong "\n" _text)
    message(FATAL_ERROR "The top CMakeLists.txt adds the libraries out of layer order:\n${_text}")
  endif()
endfunction()
