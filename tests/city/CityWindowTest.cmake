# The city's real-window test: a drive through the town in traffic mode at High stays within
# its draw-call budget everywhere it stops, and the street it shows is a drawn picture (the
# middle of the frame, clear of the HUD, full of colours and light and shade). Needs
# the desktop build and its picture checker.
if(NOT TARGET citydrive-shotcheck)
  return()
endif()
add_test(NAME city/window
  COMMAND sh -c "\"$1\" \"$2\" \"$3\" \"$4\" && cd \"$4\" && \"$5\" drawn city_street.png city_high.png && \"$6\" \"$7\" city_street.png city_high.png"
    sh ${CMAKE_SOURCE_DIR}/tests/desktop/run_window_script.sh $<TARGET_FILE:citydrive>
    ${CMAKE_CURRENT_LIST_DIR}/city_window.scn ${CMAKE_BINARY_DIR}/city-window
    $<TARGET_FILE:citydrive-shotcheck> ${CD_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/check_city_picture.py)
set_tests_properties(city/window PROPERTIES
  LABELS "desktop;scenario" TIMEOUT 900 SKIP_RETURN_CODE 77 ENVIRONMENT "${CD_WINDOW_TEST_ENV}")
