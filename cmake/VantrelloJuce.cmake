# JUCE's module targets are INTERFACE libraries carrying their sources; linked PRIVATE into one
# static target they compile exactly once, and every subsystem links that target.
find_package(JUCE 7.0.5 CONFIG REQUIRED)

add_library(vt_juce STATIC)
target_link_libraries(vt_juce PRIVATE
  juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
  juce::juce_gui_basics juce::juce_gui_extra juce::juce_opengl)

set(VT_JUCE_DEFS
  JUCE_WEB_BROWSER=0 JUCE_USE_CURL=0 JUCE_DISPLAY_SPLASH_SCREEN=0 JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1 JUCE_STANDALONE_APPLICATION=1
  JUCE_USE_XRANDR=1 JUCE_USE_XINERAMA=1 JUCE_USE_XSHM=1 JUCE_USE_XRENDER=1 JUCE_USE_XCURSOR=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_MODULE_AVAILABLE_juce_core=1 JUCE_MODULE_AVAILABLE_juce_events=1
  JUCE_MODULE_AVAILABLE_juce_data_structures=1 JUCE_MODULE_AVAILABLE_juce_graphics=1
  JUCE_MODULE_AVAILABLE_juce_gui_basics=1 JUCE_MODULE_AVAILABLE_juce_gui_extra=1
  JUCE_MODULE_AVAILABLE_juce_opengl=1
  $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
target_compile_definitions(vt_juce PUBLIC ${VT_JUCE_DEFS})
set_target_properties(vt_juce PROPERTIES POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

# Consumers see JUCE's headers as system headers so strict warnings never fire inside JUCE.
set(_juce_inc "")
foreach(_m juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra juce_opengl)
  get_target_property(_i juce::${_m} INTERFACE_INCLUDE_DIRECTORIES)
  if(_i)
    list(APPEND _juce_inc ${_i})
  endif()
endforeach()
list(REMOVE_DUPLICATES _juce_inc)
target_include_directories(vt_juce SYSTEM INTERFACE ${_juce_inc})

find_package(PkgConfig REQUIRED)
pkg_check_modules(VT_X11 REQUIRED IMPORTED_TARGET x11 xext xinerama xrandr xcursor freetype2 gl)
pkg_check_modules(VT_IMG REQUIRED IMPORTED_TARGET libpng libjpeg zlib)
target_link_libraries(vt_juce PUBLIC PkgConfig::VT_X11 PkgConfig::VT_IMG Threads::Threads ${CMAKE_DL_LIBS} rt)
