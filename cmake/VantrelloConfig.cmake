# The installed product library and the headers a plug-in builds on:
# find_package(Vantrello) gives the imported target Vantrello::vantrello.
get_filename_component(_vt_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET Vantrello::vantrello)
  add_library(Vantrello::vantrello SHARED IMPORTED)
  set_target_properties(Vantrello::vantrello PROPERTIES
    IMPORTED_LOCATION "${_vt_prefix}/lib/libvantrello.so"
    INTERFACE_INCLUDE_DIRECTORIES "${_vt_prefix}/include/vantrello")
endif()
unset(_vt_prefix)
