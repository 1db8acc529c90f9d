# Reads the DLL's version resource with exiftool, an independent reader of PE files.
execute_process(COMMAND ${EXIFTOOL} -s -FileVersionNumber -ProductVersionNumber -FileVersion
                -ProductVersion -InternalName -OriginalFileName -FileDescription -PrivateBuild
                ${MODULE} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exiftool failed")
endif()
foreach(pair
    "FileVersionNumber +: 3.0.0.31" "ProductVersionNumber +: 3.0.0.31"
    "FileVersion +: 3, 0, 0, 31\n" "ProductVersion +: 3, 0, 0, 31\n"
    "InternalName +: TAVILON\n" "OriginalFileName +: TAVILON.DLL\n"
    "FileDescription +: TAVILON DLL\n" "PrivateBuild +: 31\n")
  if(NOT out MATCHES "${pair}")
    message(FATAL_ERROR "version resource lacks '${pair}':\n${out}")
  endif()
endforeach()
message(STATUS "${out}")
