# Runs the game's executable on the repository's tour, the way a person without a display
# would, and checks that the tour's way out ends the game itself and the process exits 0.
# -D GAME=<executable> -D TOUR=<tour file> -D SHOTS=<screenshot folder>
execute_process(COMMAND "${GAME}" --tour "${TOUR}" --shots "${SHOTS}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit code ${rc}\n${out}\n${err}")
endif()
if(NOT out MATCHES "the game ended itself")
  message(FATAL_ERROR "the tour ran out before the game ended\n${out}\n${err}")
endif()
