# Japanese names through every path and name the tool takes (tests/tool/cases_japanese.py).
tav_tool_test(japanese-names TIMEOUT 600)
