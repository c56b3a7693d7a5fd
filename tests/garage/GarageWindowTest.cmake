# The garage's real-window test: the showroom, a sticker on a car and a painted model, each
# checked to be a drawn picture. Needs the desktop build and its picture checker.
if(NOT TARGET citydrive-shotcheck)
  return()
endif()
add_test(NAME garage/window
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_garage_window_test.sh $<TARGET_FILE:citydrive>
    $<TARGET_FILE:citydrive-shotcheck> ${CMAKE_BINARY_DIR}/garage-window
    ${CMAKE_CURRENT_LIST_DIR}/garage_window.scn ${CMAKE_CURRENT_LIST_DIR}/painting_window.scn)
set_tests_properties(garage/window PROPERTIES
  LABELS "desktop;scenario" TIMEOUT 900 SKIP_RETURN_CODE 77 ENVIRONMENT "${CD_WINDOW_TEST_ENV}")
