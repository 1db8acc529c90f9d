# The README's examples run as written (tests/tool/cases_readme.py): they are commands
# for the Linux build's shell.
if(NOT WIN32)
  tav_tool_test(readme-examples TIMEOUT 300)
endif()
