tav_tool_test(cpu-dumps)
tav_tool_test(cpu-corpus)
tav_tool_test(cpu-registry)
tav_tool_test(cpu-errors)
# The live clock measures this machine's timing: nothing else of the run beside it.
tav_tool_test(cpu-live RUN_SERIAL TRUE)
