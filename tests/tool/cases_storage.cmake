tav_tool_test(drive-figures)
tav_tool_test(drive-win98)
tav_tool_test(drive-errors)
tav_tool_test(model)
if(NOT WIN32)
  # --drive is refused on Windows, where the system has its own drives.
  tav_tool_test(drive-map)
endif()
