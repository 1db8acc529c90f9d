tav_tool_test(inputs-not-files)
tav_tool_test(inputs-malformed)
tav_tool_test(capture-folder-rules)
