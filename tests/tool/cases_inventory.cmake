tav_tool_test(inventory-files TIMEOUT 300)
if(NOT WIN32)
  # The databases are Linux-only.
  tav_tool_test(inventory-sqlite TIMEOUT 300)
  tav_tool_test(inventory-postgres TIMEOUT 300)
endif()
