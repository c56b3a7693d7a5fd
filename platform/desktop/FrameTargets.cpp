/*
 * Builds the OpenGL framebuffers a frame passes through and frees them again. Ensure has to run
 * first, with the wanted size and sample count; BindScene then points drawing at the scene
 * framebuffer, and Resolve hands back a texture with the finished colours. The GL names and the
 * size they were made for change together, so a zero name means nothing is allocated. The GL
 * calls, the destructor's included, need the context current.
 */
#include "platform/desktop/FrameTargets.h"

#include "platform/desktop/GlHeaders.h"

namespace cd {

FrameTargets::~FrameTargets() {
    Release();
}

unsigned FrameTargets::MakeColorTexture(int width, int height) {
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Linear, so a scaled-down view is smoothed on its way up to the window.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

bool FrameTargets::Ensure(int width, int height, int samples) {
    int maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Clamped before the comparison below, so asking for 16 where the driver allows 8 matches the
    // stored 8 and doesn't rebuild every frame. A request of 1 or less becomes 0, meaning no
    // multisampling.
    samples = samples > 1 ? (samples < maxSamples ? samples : maxSamples) : 0;
    if (width == width_ && height == height_ && samples == samples_) {
        return false;
    }
    // Frees the old set first, as the glGen calls below overwrite the stored names. After Release
    // samples_ is -1, which no clamped request equals, so the first Ensure always builds.
    Release();
    width_ = width;
    height_ = height;
    samples_ = samples;

    glGenFramebuffers(1, &resolveFbo_);
    resolveTexture_ = MakeColorTexture(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveTexture_, 0);

    glGenFramebuffers(1, &sceneFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glGenRenderbuffers(1, &sceneDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    if (samples > 1) {
        glGenRenderbuffers(1, &sceneColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  sceneColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width,
                                         height);
    } else {
        // Without anti-aliasing the scene draws straight into the resolved texture.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveTexture_,
                               0);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    }
    // Depth is attached for both cases here; its storage was given the same sample count as the
    // colour, which a complete framebuffer requires.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);

    for (int i = 0; i < 2; ++i) {
        historyTexture_[i] = MakeColorTexture(width, height);
        glGenFramebuffers(1, &historyFbo_[i]);
        glBindFramebuffer(GL_FRAMEBUFFER, historyFbo_[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               historyTexture_[i], 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

void FrameTargets::BindScene() const {
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glViewport(0, 0, width_, height_);
}

// Copies the multisampled colour into the resolve texture with a blit of equal rectangles. Without
// multisampling the scene was drawn there already, so no copy is made. After a blit the read and
// draw framebuffers stay bound to different objects, so the next pass must bind its own target.
unsigned FrameTargets::Resolve() const {
    if (samples_ > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    return resolveTexture_;
}

// Works on a half-filled or empty set too, because glDelete calls ignore the name 0. Zeroing the
// names keeps a second call from deleting names GL may have given out again.
void FrameTargets::Release() {
    glDeleteFramebuffers(1, &sceneFbo_);
    glDeleteFramebuffers(1, &resolveFbo_);
    glDeleteFramebuffers(2, historyFbo_);
    glDeleteRenderbuffers(1, &sceneColor_);
    glDeleteRenderbuffers(1, &sceneDepth_);
    glDeleteTextures(1, &resolveTexture_);
    glDeleteTextures(2, historyTexture_);
    sceneFbo_ = resolveFbo_ = sceneColor_ = sceneDepth_ = resolveTexture_ = 0;
    historyFbo_[0] = historyFbo_[1] = historyTexture_[0] = historyTexture_[1] = 0;
    width_ = height_ = 0;
    samples_ = -1;
}

} // namespace cd
