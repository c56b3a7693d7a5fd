if(NOT TARGET cd_desktop)
  return()
endif()

# Tests of the desktop backend: unit tests of its own logic, and the real-window test.

set(CD_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/platform/desktop)
add_executable(citydrive-desktop-tests
  ${CMAKE_CURRENT_LIST_DIR}/DesktopLogicTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UiPainterTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/TestMain.cpp
  ${CD_DESKTOP_DIR}/AppIcon.cpp
  ${CD_DESKTOP_DIR}/DeviceNames.cpp
  ${CD_DESKTOP_DIR}/FontLibrary.cpp
  ${CD_DESKTOP_DIR}/InputRouter.cpp
  ${CD_DESKTOP_DIR}/Mat4.cpp
  ${CD_DESKTOP_DIR}/PcmClip.cpp
  ${CD_DESKTOP_DIR}/SpatialMix.cpp
  ${CD_DESKTOP_DIR}/TextureCache.cpp
  ${CD_DESKTOP_DIR}/UiPainter.cpp
  ${CD_DESKTOP_DIR}/VoicePlayback.cpp
  ${CD_DESKTOP_DIR}/WidgetLook.cpp
  ${CD_DESKTOP_DIR}/Window.cpp)
target_compile_options(citydrive-desktop-tests PRIVATE ${CD_WARNINGS})
target_link_libraries(citydrive-desktop-tests PRIVATE cd_platform SDL2::SDL2 OpenGL::GL cd_imgui
  GTest::gtest)
gtest_discover_tests(citydrive-desktop-tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)

add_executable(citydrive-shotcheck ${CMAKE_CURRENT_LIST_DIR}/ScreenshotCheck.cpp)
target_compile_options(citydrive-shotcheck PRIVATE ${CD_WARNINGS})
target_link_libraries(citydrive-shotcheck PRIVATE PkgConfig::CD_STB)

add_test(NAME desktop/menu_window
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_window_test.sh $<TARGET_FILE:citydrive>
    $<TARGET_FILE:citydrive-shotcheck> ${CMAKE_CURRENT_LIST_DIR}/menu_window.scn ${CMAKE_BINARY_DIR})
set_tests_properties(desktop/menu_window PROPERTIES
  LABELS "desktop;scenario" TIMEOUT 300 SKIP_RETURN_CODE 77
  # Mesa and the X libraries keep a few allocations to the end of the process; the game's own
  # leaks are still reported.
  ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0")
