# Source lists by folder. A file ending in _windows.cpp is built only for Windows, one
# ending in _posix.cpp only elsewhere: the build picks the platform files, the code never
# asks which platform it is on.
function(tav_glob_sources out dir)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
  set(kept)
  foreach(s IN LISTS sources)
    if(s MATCHES "_windows\\.cpp$" AND NOT WIN32)
      continue()
    endif()
    if(s MATCHES "_posix\\.cpp$" AND WIN32)
      continue()
    endif()
    list(APPEND kept "${s}")
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()
