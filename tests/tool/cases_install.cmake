# cmake --install into a temporary prefix (tests/tool/cases_install.py); the manual page and
# the bash completion are written by native builds only.
tav_tool_test(install)
if(NOT WIN32)
  tav_tool_test(manual)
  tav_tool_test(completion)
endif()
