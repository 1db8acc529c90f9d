# The README's examples run as written (tests/tool/cases_readme.py): they are commands
# for the Linux build's shell, of the release build that ./scripts/run.sh makes (the
# install example names its folder), so they run with that build's tests.
if(NOT WIN32 AND CMAKE_BUILD_TYPE STREQUAL "Release")
  tav_tool_test(readme-examples TIMEOUT 300)
endif()
