tav_tool_test(drive-figures)
tav_tool_test(drive-win98)
tav_tool_test(drive-errors)
tav_tool_test(model)
