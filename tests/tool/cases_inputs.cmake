tav_tool_test(inputs-not-files)
tav_tool_test(inputs-malformed)
tav_tool_test(capture-folder-rules)
if(NOT WIN32)
  # FIFOs and devices among the files a drive path reaches are Linux's; Wine opens a FIFO
  # or /dev/zero as an empty file (exists, size 0), which no Windows file system holds.
  tav_tool_test(plugin-files-not-files)
endif()
