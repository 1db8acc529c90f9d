tav_tool_test(hexdump-layout)
tav_tool_test(hexdump-wide)
tav_tool_test(hexdump-errors)
if(NOT WIN32)  # devices and pipes
  tav_tool_test(hexdump-not-files)
endif()
