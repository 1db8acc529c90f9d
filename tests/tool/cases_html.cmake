tav_tool_test(html-browser TIMEOUT 600)
tav_tool_test(inventory-browser TIMEOUT 600)
