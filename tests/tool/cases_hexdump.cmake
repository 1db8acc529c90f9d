tav_tool_test(hexdump-layout)
tav_tool_test(hexdump-wide)
tav_tool_test(hexdump-errors)
tav_tool_test(hexdump-not-files)
