# Runs tq780-sim against a prepared state file and checks what it prints.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
set(state ${DIR}/state.json)
set(ENV{TQ780_SIM_STATE} ${state})

file(WRITE ${state} "{\"settings\":{\"2\":1},\"keys\":{\"5\":[28,240,28]}}")
execute_process(COMMAND ${SIM} show OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "show failed: ${rc}")
endif()
foreach(want "key buzzer: 1 \\(off\\)" "key 5 \\(3\\): 1C F0 1C")
  if(NOT out MATCHES "${want}")
    message(FATAL_ERROR "show did not print '${want}':\n${out}")
  endif()
endforeach()

execute_process(COMMAND ${SIM} reset RESULT_VARIABLE rc)
execute_process(COMMAND ${SIM} show OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR out MATCHES "key 5" OR NOT out MATCHES "all empty")
  message(FATAL_ERROR "reset did not give a new keyboard:\n${out}")
endif()

# A reset waits for the program that holds the keyboard, and gives up naming it, so that what
# that program journals after the reset is not lost.
file(WRITE ${state} "{\"keys\":{\"5\":[28]}}")
execute_process(COMMAND flock ${state}.lock ${SIM} reset ERROR_VARIABLE err RESULT_VARIABLE rc)
execute_process(COMMAND ${SIM} show OUTPUT_VARIABLE out)
if(rc EQUAL 0 OR NOT err MATCHES "the simulated keyboard ${state} is in use"
   OR NOT out MATCHES "key 5 \\(1\\): 1C")
  message(FATAL_ERROR "a reset did not wait for the keyboard's holder: ${rc} ${err}\n${out}")
endif()

file(WRITE ${state} "garbage")
execute_process(COMMAND ${SIM} show ERROR_VARIABLE err RESULT_VARIABLE rc)
file(READ ${state} kept)
if(rc EQUAL 0 OR NOT err MATCHES "state.json" OR NOT kept STREQUAL "garbage")
  message(FATAL_ERROR "a bad state file was not refused: ${rc} ${err}")
endif()

# A word not understood is named before the usage.
execute_process(COMMAND ${SIM} bogus ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 2 OR NOT err MATCHES "unknown command 'bogus'" OR NOT err MATCHES "usage:")
  message(FATAL_ERROR "an unknown word was not named: ${rc} ${err}")
endif()

# The help (on standard output, as asked for) names the real default, and apart from it the
# file in force.
set(ENV{XDG_STATE_HOME} ${DIR}/xdg)
execute_process(COMMAND ${SIM} --help OUTPUT_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT err MATCHES "by default ${DIR}/xdg/tq780/sim-keyboard.json"
   OR NOT err MATCHES "In force: ${state} \\(TQ780_SIM_STATE\\)" OR EXISTS ${DIR}/xdg)
  message(FATAL_ERROR "the help does not tell the default from the file in force:\n${err}")
endif()
