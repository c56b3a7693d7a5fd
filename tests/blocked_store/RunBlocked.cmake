# Plays SCRIPT headless on a fresh data folder DATA whose store cannot be written: a folder
# stands where the store file goes, which no user (root included) can open as a database.
#   cmake -DEXE=citydrive -DSCRIPT=x.scn -DDATA=dir -P RunBlocked.cmake
file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}/player.db")
execute_process(COMMAND "${EXE}" --headless --data-dir "${DATA}" --script "${SCRIPT}"
                RESULT_VARIABLE result)
file(REMOVE_RECURSE "${DATA}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} failed (${result})")
endif()
