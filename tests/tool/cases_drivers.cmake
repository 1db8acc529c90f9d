# tavilon-info drivers (tests/tool/cases_drivers.py).
foreach(case drivers-folder drivers-image-path drivers-empty)
  tav_tool_test(${case})
endforeach()
