# tavilon-info file (tests/tool/cases_file.py).
foreach(case file-wine-i386 file-wine-x86_64 file-wine-prefix file-fixtures file-damaged)
  tav_tool_test(${case} TIMEOUT 300)
endforeach()
if(NOT WIN32)
  # exiftool is a Linux program; the answers it is compared with are the same on both
  # builds (the recorded cases above).
  tav_tool_test(file-exiftool TIMEOUT 300)
endif()
