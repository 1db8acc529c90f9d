# The project's own SMBIOS tables (tests/data/smbios/): the tool's output on both builds;
# the tables against their script and against dmidecode where the platform does not matter.
tav_tool_test(project-tables)
if(NOT WIN32)
  tav_tool_test(project-tables-source)
  tav_tool_test(project-dmidecode)
endif()
