# Runs the game's executable with DISPLAY naming a display that no X server serves (a
# stale variable): it must show no invisible window but say in one line why there is no
# window, play the repository's tour headless and exit 0.
# -D GAME=<executable> -D SHOTS=<screenshot folder>
set(number 4200)
while(EXISTS "/tmp/.X11-unix/X${number}" OR EXISTS "/tmp/.X${number}-lock")
  math(EXPR number "${number} + 1")
endwhile()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER DISPLAY=:${number}
                        "${GAME}" --shots "${SHOTS}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit code ${rc}\n${out}\n${err}")
endif()
if(NOT out MATCHES "no window can be shown \\(no display answers at DISPLAY ':${number}'[^\n]*\\); running the tour headless")
  message(FATAL_ERROR "no line saying why the tour runs headless\n${out}\n${err}")
endif()
if(NOT out MATCHES "the game ended itself")
  message(FATAL_ERROR "the tour did not play to the end\n${out}\n${err}")
endif()
