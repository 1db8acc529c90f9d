tav_tool_test(tree-sort)
