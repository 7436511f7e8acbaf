# cmake -DHELP2MAN=... -DGZIP=... -DPROGRAM=<built program> -DINCLUDE=<.h2m>
#       -DOUTPUT=<page>.1.gz -P InstallManPage.cmake
# Makes a program's manual page from its own --help and --version (help2man),
# with the folders of whoever builds written as what they stand for, and
# compresses it as Debian's tools expect.
string(REGEX REPLACE "\\.gz$" "" _page "${OUTPUT}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=XDG_RUNTIME_DIR HOME=~ ASAN_OPTIONS=detect_leaks=0
    QT_QPA_PLATFORM=offscreen
    ${HELP2MAN} --no-info --section=1 --source=Vantora --include=${INCLUDE} --output=${_page} ${PROGRAM}
  RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${PROGRAM}")
endif()
file(READ "${_page}" _text)
# Without XDG_RUNTIME_DIR the programs name /tmp/vantora-<uid>/.
string(REGEX REPLACE "/tmp/vantora\\\\-[0-9]+/" "$XDG_RUNTIME_DIR/vantora/" _text "${_text}")
file(WRITE "${_page}" "${_text}")
execute_process(COMMAND ${GZIP} -9 -n -f ${_page} RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${_page}")
endif()
