if(NOT TARGET cd_desktop)
  return()
endif()

# Tests of the desktop backend: unit tests of its own logic, and the real-window test.

set(CD_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/platform/desktop)
add_executable(citydrive-desktop-tests
  ${CMAKE_CURRENT_LIST_DIR}/DesktopLogicTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UiPainterTest.cpp
  ${CMAKE_SOURCE_DIR}/tests/TestMain.cpp
  ${CD_DESKTOP_DIR}/AdScreen.cpp
  ${CD_DESKTOP_DIR}/AppIcon.cpp
  ${CD_DESKTOP_DIR}/DeviceNames.cpp
  ${CD_DESKTOP_DIR}/FontLibrary.cpp
  ${CD_DESKTOP_DIR}/InputRouter.cpp
  ${CD_DESKTOP_DIR}/Matrices.cpp
  ${CD_DESKTOP_DIR}/PcmClip.cpp
  ${CD_DESKTOP_DIR}/PlayerKeys.cpp
  ${CD_DESKTOP_DIR}/ShadowReach.cpp
  ${CD_DESKTOP_DIR}/SpatialMix.cpp
  ${CD_DESKTOP_DIR}/TextureCache.cpp
  ${CD_DESKTOP_DIR}/UiPainter.cpp
  ${CD_DESKTOP_DIR}/VoicePlayback.cpp
  ${CD_DESKTOP_DIR}/WebLinks.cpp
  ${CD_DESKTOP_DIR}/WidgetLook.cpp
  ${CD_DESKTOP_DIR}/Window.cpp)
target_compile_options(citydrive-desktop-tests PRIVATE ${CD_WARNINGS})
target_link_libraries(citydrive-desktop-tests PRIVATE cd_platform SDL2::SDL2 OpenGL::GL cd_imgui
  GTest::gtest)
gtest_discover_tests(citydrive-desktop-tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)

add_executable(citydrive-shotcheck ${CMAKE_CURRENT_LIST_DIR}/ScreenshotCheck.cpp)
target_compile_options(citydrive-shotcheck PRIVATE ${CD_WARNINGS})
target_link_libraries(citydrive-shotcheck PRIVATE PkgConfig::CD_STB)

# Under the sanitizers, Mesa's driver is unloaded before the leak check and leaves an allocation
# the check can no longer trace to a library; keeping the driver loaded in the game's process
# lets the suppressions name it. The game's own leaks are still reported.
set(CD_WINDOW_TEST_ENV
  "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0")
if(CD_SANITIZE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
    OUTPUT_VARIABLE CD_LIBASAN OUTPUT_STRIP_TRAILING_WHITESPACE)
  find_file(CD_MESA_SWRAST swrast_dri.so PATHS /usr/lib/x86_64-linux-gnu/dri /usr/lib64/dri
    /usr/lib/dri NO_DEFAULT_PATH)
  if(EXISTS "${CD_LIBASAN}" AND CD_MESA_SWRAST)
    list(APPEND CD_WINDOW_TEST_ENV "CD_GAME_PRELOAD=${CD_LIBASAN} ${CD_MESA_SWRAST}")
  else()
    list(APPEND CD_WINDOW_TEST_ENV "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  endif()
endif()

add_test(NAME desktop/menu_window
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_window_test.sh $<TARGET_FILE:citydrive>
    $<TARGET_FILE:citydrive-shotcheck> ${CMAKE_CURRENT_LIST_DIR}/menu_window.scn ${CMAKE_BINARY_DIR})
set_tests_properties(desktop/menu_window PROPERTIES
  LABELS "desktop;scenario" TIMEOUT 900 SKIP_RETURN_CODE 77 ENVIRONMENT "${CD_WINDOW_TEST_ENV}")

# Scenarios that need the window's own event path or its pictures, one test each.
foreach(name keys_window camera_keys_window share_window focus_window ad_window
    menu_sound_window layout_window ad_hold_window hud_layout_window)
  add_test(NAME desktop/${name}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_window_script.sh $<TARGET_FILE:citydrive>
      ${CMAKE_CURRENT_LIST_DIR}/${name}.scn ${CMAKE_BINARY_DIR}/window-tests)
  set_tests_properties(desktop/${name} PROPERTIES
    LABELS "desktop;scenario" TIMEOUT 900 SKIP_RETURN_CODE 77 ENVIRONMENT "${CD_WINDOW_TEST_ENV}")
endforeach()

# The real keyboard and mouse through the X server (xdotool): a key rebound in the settings
# drives after a restart, and tilt follows the mouse.
add_test(NAME desktop/rebind_window
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/rebind_window.sh $<TARGET_FILE:citydrive>
    ${CMAKE_BINARY_DIR}/window-tests)
set_tests_properties(desktop/rebind_window PROPERTIES
  LABELS "desktop;scenario" TIMEOUT 900 SKIP_RETURN_CODE 77 ENVIRONMENT "${CD_WINDOW_TEST_ENV}")

# Low and High draw the test ground differently beyond smoothed edges (shadows, the view's
# reach and sharpness); Medium has the shadows too.
add_test(NAME desktop/quality_window
  COMMAND sh -c "\"$1\" \"$2\" \"$3\" \"$4\" && cd \"$4\" && \"$5\" drawn quality_high.png quality_low.png quality_medium.png && \"$5\" differ quality_high.png quality_low.png 3 && \"$5\" differ quality_medium.png quality_low.png 3"
    sh ${CMAKE_CURRENT_LIST_DIR}/run_window_script.sh $<TARGET_FILE:citydrive>
    ${CMAKE_CURRENT_LIST_DIR}/quality_window.scn ${CMAKE_BINARY_DIR}/window-tests
    $<TARGET_FILE:citydrive-shotcheck>)
set_tests_properties(desktop/quality_window PROPERTIES
  LABELS "desktop;scenario" TIMEOUT 900 SKIP_RETURN_CODE 77 ENVIRONMENT "${CD_WINDOW_TEST_ENV}")

# The zero-gravity zone's field brightens the street ahead of the car (in the middle of the
# picture), and the finish's fireworks the upper half of the cinematic camera's view.
add_test(NAME desktop/effects_window
  COMMAND sh -c "\"$1\" \"$2\" \"$3\" \"$4\" && cd \"$4\" && \"$5\" brighter zero_gravity_on.png zero_gravity_off.png 560 90 160 180 60 && \"$5\" brighter fireworks_on.png fireworks_off.png 0 0 1280 360 5"
    sh ${CMAKE_CURRENT_LIST_DIR}/run_window_script.sh $<TARGET_FILE:citydrive>
    ${CMAKE_CURRENT_LIST_DIR}/effects_window.scn ${CMAKE_BINARY_DIR}/window-tests
    $<TARGET_FILE:citydrive-shotcheck>)
# The city loads slowly under the sanitizers: more time than the test ground's tests.
set_tests_properties(desktop/effects_window PROPERTIES
  LABELS "desktop;scenario" TIMEOUT 900 SKIP_RETURN_CODE 77 ENVIRONMENT "${CD_WINDOW_TEST_ENV}")

# The installed layout and the .deb, each run from a fresh root outside the source tree.
foreach(kind install deb)
  add_test(NAME package/${kind}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/check_package.sh ${kind} ${CMAKE_BINARY_DIR}
      ${CMAKE_CURRENT_LIST_DIR}/installed.scn)
  set_tests_properties(package/${kind} PROPERTIES LABELS package TIMEOUT 600
    ENVIRONMENT "${CD_WINDOW_TEST_ENV}")
endforeach()

# The ground textures come from their generator, byte for byte.
add_test(NAME generated/make_textures
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/check_generated.py
    ${CMAKE_SOURCE_DIR}/tools/make_textures.py textures/GroundGrass.png
    textures/GroundAsphalt.png textures/GroundSidewalk.png)
set_tests_properties(generated/make_textures PROPERTIES LABELS generated TIMEOUT 300)
