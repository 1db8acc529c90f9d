tav_tool_test(html-browser TIMEOUT 600)
