# The whole job under the Windows releases the hosts run on, and the Windows tool's
# Japanese paths (tests/tool/cases_releases.py).
if(WIN32)
  tav_tool_test(job-wine-releases TIMEOUT 600)
  tav_tool_test(japanese-paths-windows)
endif()
