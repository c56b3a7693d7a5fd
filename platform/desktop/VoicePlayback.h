#pragma once

#include <memory>

#include "platform/desktop/PcmClip.h"

namespace cd {

// One sound being played: where it is in its clip, how fast it moves through it (the pitch)
// and how loud each ear hears it. It writes its samples over a stereo float buffer at the
// device's rate, so it can replace what the mixer's channel holds.
class VoicePlayback {
public:
    VoicePlayback(std::shared_ptr<const PcmClip> clip, bool loop)
        : clip_(std::move(clip)), loop_(loop) {}

    void SetPitch(float pitch) { pitch_ = pitch > 0.01f ? pitch : 0.01f; }
    void SetLoop(bool loop) { loop_ = loop; }
    void SetGains(float left, float right) {
        left_ = left;
        right_ = right;
    }
    bool Finished() const;
    double position() const { return position_; } // frames of the clip

    // Writes `frames` stereo frames; silence once a clip that does not loop has ended.
    void Render(float* stereo, int frames, int deviceFrequency);

private:
    float Sample(long frame, int channel) const;

    std::shared_ptr<const PcmClip> clip_;
    bool loop_ = false;
    float pitch_ = 1;
    float left_ = 1;
    float right_ = 1;
    double position_ = 0;
};

} // namespace cd
