#pragma once

#include <vector>

namespace cd {

class AudioClip;

// A clip's sound as the mixer reads it: float samples, one or two channels interleaved, at the
// clip's own rate. Made once per clip; the voices resample it as they play.
struct PcmClip {
    std::vector<float> samples;
    int channels = 1;
    int frequency = 44100;

    long frames() const { return channels ? static_cast<long>(samples.size()) / channels : 0; }
    // Clips of more than two channels keep their first two; clips made in code without PCM
    // come out empty, as silence.
    static PcmClip From(const AudioClip& clip);
};

} // namespace cd
