# tavilon-info os and expand (tests/tool/cases_os.py).
tav_tool_test(os)
tav_tool_test(expand)
if(WIN32)
  # The Windows build under each version Wine emulates; --update records expected/os-wine.
  tav_tool_test(os-wine-matrix TIMEOUT 600)
  tav_tool_test(drive-windows)
else()
  tav_tool_test(os-registry)
  tav_tool_test(os-wine-replay)
  tav_tool_test(expand-files)
endif()
