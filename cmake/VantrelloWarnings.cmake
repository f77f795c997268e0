# vt_warnings(target): the project's warning set; JUCE's headers come in as SYSTEM includes.
function(vt_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# vt_library(name SOURCES...): one static, position-independent library per subsystem.
function(vt_library name)
  add_library(${name} STATIC ${ARGN})
  vt_warnings(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()
