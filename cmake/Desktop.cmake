# The desktop backend: SDL2 window and input, OpenGL 3.3 renderer, SDL2_mixer audio and the
# Dear ImGui drawing of the widget model. Only platform/desktop sees these libraries.

find_package(SDL2 REQUIRED)
find_package(SDL2_mixer REQUIRED)
find_package(OpenGL REQUIRED)
pkg_check_modules(CD_STB REQUIRED IMPORTED_TARGET stb)

# Debian ships the ImGui core as a static library and the platform backends as sources among
# its examples; images that strip /usr/share/doc still have the backends inside libimgui.a.
find_library(CD_IMGUI_LIBRARY NAMES imgui REQUIRED)
find_path(CD_IMGUI_INCLUDE_DIR imgui.h PATH_SUFFIXES imgui REQUIRED)
set(CD_IMGUI_BACKEND_DIR /usr/share/doc/libimgui-dev/examples/backends)
set(CD_IMGUI_BACKENDS
  ${CD_IMGUI_BACKEND_DIR}/imgui_impl_sdl.cpp
  ${CD_IMGUI_BACKEND_DIR}/imgui_impl_opengl3.cpp)

add_library(cd_imgui INTERFACE)
target_include_directories(cd_imgui SYSTEM INTERFACE
  ${CD_IMGUI_INCLUDE_DIR} ${CD_IMGUI_INCLUDE_DIR}/backends)
if(EXISTS ${CD_IMGUI_BACKEND_DIR}/imgui_impl_sdl.cpp
   AND EXISTS ${CD_IMGUI_BACKEND_DIR}/imgui_impl_opengl3.cpp)
  # Third-party code: built with its own flags, never with our -Werror.
  add_library(cd_imgui_backends STATIC ${CD_IMGUI_BACKENDS})
  target_include_directories(cd_imgui_backends SYSTEM PRIVATE
    ${CD_IMGUI_INCLUDE_DIR} ${CD_IMGUI_INCLUDE_DIR}/backends)
  # The OpenGL backend takes the GL entry points from libGL as our renderer does, rather than
  # from a loader of its own.
  target_compile_definitions(cd_imgui_backends PRIVATE IMGUI_IMPL_OPENGL_LOADER_CUSTOM)
  target_compile_options(cd_imgui_backends PRIVATE -w
    -include ${CMAKE_SOURCE_DIR}/platform/desktop/GlHeaders.h)
  target_link_libraries(cd_imgui_backends PUBLIC SDL2::SDL2 OpenGL::GL ${CD_IMGUI_LIBRARY})
  target_link_libraries(cd_imgui INTERFACE cd_imgui_backends)
else()
  message(STATUS "ImGui backend sources not found; using the ones built into ${CD_IMGUI_LIBRARY}")
endif()
target_link_libraries(cd_imgui INTERFACE ${CD_IMGUI_LIBRARY} PkgConfig::CD_STB ${CMAKE_DL_LIBS})

file(GLOB CD_DESKTOP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/desktop/*.cpp)
add_library(cd_desktop OBJECT ${CD_DESKTOP_SOURCES})
target_compile_options(cd_desktop PRIVATE ${CD_WARNINGS})
target_link_libraries(cd_desktop PUBLIC
  cd_platform SDL2::SDL2 SDL2_mixer::SDL2_mixer OpenGL::GL cd_imgui PkgConfig::CD_STB)
# On X the window asks the X server for its real size: without a window manager a switch to
# full screen is never carried out, though SDL reports the screen's size.
find_package(X11)
if(X11_FOUND)
  target_link_libraries(cd_desktop PUBLIC X11::X11)
  target_compile_definitions(cd_desktop PUBLIC CD_HAVE_X11)
endif()
