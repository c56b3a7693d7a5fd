#pragma once

namespace cd {

// The off-screen buffers the 3D view is drawn into: at the quality level's resolution scale,
// multisampled when it asks for anti-aliasing, resolved into a texture, and two history
// textures that the motion blur alternates between. Rebuilt whenever the size or the sample
// count changes, so a quality switch takes effect on the next frame.
class FrameTargets {
public:
    FrameTargets() = default;
    ~FrameTargets();
    FrameTargets(const FrameTargets&) = delete;
    FrameTargets& operator=(const FrameTargets&) = delete;

    // True when the buffers were made anew (their contents, the blur's history too, are gone).
    bool Ensure(int width, int height, int samples);
    void BindScene() const;
    // Resolves the multisampled image; returns the texture holding the frame.
    unsigned Resolve() const;
    // The history texture to read from and the framebuffer to write the blended frame to;
    // Swap after each blend.
    unsigned HistoryTexture() const { return historyTexture_[current_ ^ 1]; }
    unsigned BlendTarget() const { return historyFbo_[current_]; }
    unsigned BlendResult() const { return historyTexture_[current_]; }
    void SwapHistory() { current_ ^= 1; }

    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }

private:
    void Release();
    static unsigned MakeColorTexture(int width, int height);

    int width_ = 0, height_ = 0, samples_ = -1;
    unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    unsigned resolveFbo_ = 0, resolveTexture_ = 0;
    unsigned historyFbo_[2] = {0, 0};
    unsigned historyTexture_[2] = {0, 0};
    int current_ = 0;
};

} // namespace cd
