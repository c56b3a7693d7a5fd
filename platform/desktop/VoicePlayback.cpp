/*
 * Resamples a clip to the device's rate by stepping a fractional position through its frames,
 * blending neighbouring frames and scaling by each ear's gain; the position is kept between Render
 * calls, so successive buffers join up.
 */
#include "platform/desktop/VoicePlayback.h"

#include <algorithm>
#include <cmath>

namespace cd {

bool VoicePlayback::Finished() const {
    return !loop_ && (!clip_ || position_ >= static_cast<double>(clip_->frames()));
}

float VoicePlayback::Sample(long frame, int channel) const {
    long frames = clip_->frames();
    if (loop_) {
        // Wrapping lets the last frame blend into the first.
        frame %= frames;
    } else if (frame >= frames) {
        return 0;
    }
    // The remainder sends a mono clip to both ears.
    return clip_->samples[static_cast<size_t>(frame * clip_->channels + channel % clip_->channels)];
}

void VoicePlayback::Render(float* stereo, int frames, int deviceFrequency) {
    long clipFrames = clip_ ? clip_->frames() : 0;
    // An empty clip must stop here, as Sample would divide by zero frames.
    if (clipFrames == 0 || deviceFrequency <= 0) {
        std::fill(stereo, stereo + frames * 2, 0.0f);
        return;
    }
    // A 22050 Hz clip on a 44100 Hz device advances 0.5 frames per output frame at pitch 1.
    double step = static_cast<double>(clip_->frequency) / deviceFrequency * pitch_;
    for (int i = 0; i < frames; ++i) {
        if (Finished()) {
            stereo[i * 2] = stereo[i * 2 + 1] = 0;
            continue;
        }
        long whole = static_cast<long>(position_);
        float t = static_cast<float>(position_ - static_cast<double>(whole));
        // Linear interpolation between neighbouring frames: cheap and free of the zipper
        // noise that dropping or repeating samples makes when the revs change the pitch.
        float l = Sample(whole, 0) * (1 - t) + Sample(whole + 1, 0) * t;
        float r = Sample(whole, 1) * (1 - t) + Sample(whole + 1, 1) * t;
        stereo[i * 2] = l * left_;
        stereo[i * 2 + 1] = r * right_;
        position_ += step;
        if (loop_ && position_ >= static_cast<double>(clipFrames)) {
            position_ = std::fmod(position_, static_cast<double>(clipFrames));
        }
    }
}

} // namespace cd
