# Starts the program from a program folder of its own (a hard link of the executable in WORK) whose
# install.ini is a folder, without a display: the start must end with exit status 1 and say why on standard
# error, naming the file and the system's reason.
#   cmake -DPROGRAM=<kovra_radar> -DWORK=<scratch folder> -P CheckStartFailure.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data ${WORK}/install.ini)
file(CREATE_LINK ${PROGRAM} ${WORK}/kovra_radar)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY LOCALAPPDATA=${WORK}/data ${WORK}/kovra_radar
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
file(REMOVE_RECURSE ${WORK})
if(NOT status STREQUAL "1")
  message(FATAL_ERROR "exit status ${status}, not 1; standard error:\n${err}")
endif()
set(expected "Kovra Auction Radar: Не удалось прочитать настройки установки install.ini, программа не может запуститься.\n\nOSError: [Errno 21] Is a directory: '${WORK}/install.ini'\n")
if(NOT err STREQUAL expected)
  message(FATAL_ERROR "standard error:\n${err}\nnot:\n${expected}")
endif()
