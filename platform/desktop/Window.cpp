/*
 * Opens an SDL window with an OpenGL 3.3 core context, presents its frames and reports its size in
 * pixels. Open works in stages, from video subsystem to window to context, and Close takes down
 * the context, then the window, then the subsystem. Refresh stores the size the X server reports,
 * and the pixel queries prefer that stored size over SDL's own figures.
 */
#include "platform/desktop/Window.h"

#include <SDL.h>

#include "platform/desktop/AppIcon.h"
#include "platform/desktop/GlHeaders.h"

// Last: X's headers define short macros (None, Bool, Status) that other headers trip over.
#ifdef CD_HAVE_X11
#include <SDL_syswm.h>
#endif

namespace cd {

Window::~Window() {
    Close();
}

// Needs the video subsystem to be initialised already, since SDL names no current driver before
// that.
bool Window::HasDisplay(std::string& error) {
    // Without a display SDL falls back to drawing off screen, where nobody would see the game
    // run. Only an explicit SDL_VIDEODRIVER choice of that (measurements, experiments) stands.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    bool invisible = driver == "offscreen" || driver == "dummy" || driver == "evdev";
    // An SDL_VIDEODRIVER that is set but empty counts as no choice.
    if (invisible && !(chosen && *chosen)) {
        error = "cannot open a window: there is no display (set DISPLAY or WAYLAND_DISPLAY; "
                "--headless runs without one)";
        return false;
    }
    return true;
}

bool Window::Open(const WindowSettings& settings, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError() +
                " (is a display available? DISPLAY or WAYLAND_DISPLAY must be set; "
                "--headless runs without one)";
        return false;
    }
    if (!HasDisplay(error)) {
        // Balances the SDL_InitSubSystem above, because Close only does so once a window exists.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // SDL reads these attributes while creating the window and the context, so they have to be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The scene draws into its own targets (scaled, multisampled); the window only needs colour.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) {
        // Desktop full screen keeps the desktop's resolution instead of switching the display
        // mode, so settings.width and settings.height do not decide the size here.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               settings.width, settings.height, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    fullscreen_ = settings.fullscreen;
    SDL_SetWindowMinimumSize(window_, 320, 240);
    // On failure window_ stays set, so Close or the destructor still releases the window and
    // whatever context was made.
    if (!CreateContext(error)) {
        return false;
    }
    // Adaptive vsync where the driver has it, else plain vsync.
    if (settings.vsync) {
        // The swap interval belongs to the current context, so this must come after CreateContext.
        // A non-zero result means the adaptive mode was refused.
        if (SDL_GL_SetSwapInterval(-1) != 0) {
            SDL_GL_SetSwapInterval(1);
        }
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    SetIcon();
    return true;
}

bool Window::CreateContext(std::string& error) {
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = std::string("OpenGL 3.3 is not available: ") + SDL_GetError() +
                " (the game needs an OpenGL 3.3 core driver; Mesa's software renderer will "
                "do: LIBGL_ALWAYS_SOFTWARE=1)";
        return false;
    }
    // The glGetIntegerv calls below ask the current context, so it is made current first.
    SDL_GL_MakeCurrent(window_, context_);
    int major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // The version is compared as one number: 3.2 gives 32 and is refused, 3.3 gives 33 and 4.1
    // gives 41.
    if (major * 10 + minor < 33) {
        error = "OpenGL 3.3 is not available: the driver offers " + std::to_string(major) + "." +
                std::to_string(minor);
        return false;
    }
    return true;
}

void Window::SetIcon() {
    AppIcon icon = AppIcon::Make(64);
    // The surface borrows the icon's pixels without copying them, so `icon` must outlive it. A row
    // is icon.size * 4 bytes, four for each RGBA pixel. Without a surface the window just keeps
    // its default icon.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.pixels.data(), icon.size, icon.size, 32, icon.size * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface) {
        SDL_SetWindowIcon(window_, surface);
        SDL_FreeSurface(surface);
    }
}

void Window::Close() {
    // The context goes before the window it draws to. Both pointers are cleared, so a second call,
    // such as the destructor's after an explicit Close, does nothing.
    if (context_) {
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void Window::ToggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::Refresh() {
    // Cleared first, so that when the query below fails the size getters fall back to SDL instead
    // of using a stale size.
    realWidth_ = realHeight_ = 0;
#if defined(CD_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks this version against its own, so it must be filled in before the
    // call.
    SDL_VERSION(&info.version);
    // The x11 part of `info` is only meaningful when the subsystem is X11; under Wayland the same
    // union holds other handles.
    if (window_ && SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) {
            realWidth_ = attributes.width;
            realHeight_ = attributes.height;
        }
    }
#endif
}

void Window::Present() {
    SDL_GL_SwapWindow(window_);
}

int Window::PixelWidth() const {
    if (realWidth_ > 0) {
        return realWidth_;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::PixelHeight() const {
    if (realHeight_ > 0) {
        return realHeight_;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

float Window::PixelRatio() const {
    if (realWidth_ > 0) {
        return 1.0f; // X has no high-density scaling of its own: a window unit is a pixel
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // A window 800 units wide with 1600 pixels gives 2. A width of 0 gives 1, which avoids the
    // division.
    return w > 0 ? static_cast<float>(PixelWidth()) / static_cast<float>(w) : 1.0f;
}

float Window::Dpi() const {
    float ddpi = 0;
    int display = SDL_GetWindowDisplayIndex(window_);
    // No display, a failed query or a density of 0 leads to the fallback of 96 below.
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) {
        return ddpi;
    }
    return 96.0f;
}

} // namespace cd
