#pragma once

#include <string>

struct SDL_Window;

namespace cd {

struct WindowSettings {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
};

// The game's window and its OpenGL 3.3 core context.
class Window {
public:
    static constexpr const char* kTitle = "City Drive";

    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // False, with what is missing in `error`, when there is no display or no OpenGL 3.3.
    bool Open(const WindowSettings& settings, std::string& error);
    void Close();

    void ToggleFullscreen();
    // Once a frame: the size the window really has now (see PixelWidth).
    void Refresh();
    bool IsFullscreen() const { return fullscreen_; }
    void Present();

    // The drawable size in pixels, which a high-density display makes larger than the window.
    // On X it is the size the X server gives the window, which is what is seen and drawn
    // into: a full-screen switch that no window manager carries out leaves it as it was.
    int PixelWidth() const;
    int PixelHeight() const;
    // Drawable pixels per window unit, for mapping mouse positions to pixels.
    float PixelRatio() const;
    float Dpi() const;

    SDL_Window* handle() const { return window_; }
    void* glContext() const { return context_; }

private:
    static bool HasDisplay(std::string& error);
    bool CreateContext(std::string& error);
    void SetIcon();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    int realWidth_ = 0, realHeight_ = 0; // 0: not known, SDL's figures stand
};

} // namespace cd
