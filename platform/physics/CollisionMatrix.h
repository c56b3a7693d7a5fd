#pragma once

#include <array>
#include <cstdint>

namespace cd {

// Which of the 32 layers collide with which: bit B of mask A is set when layer A collides with
// layer B. Symmetric; everything collides at first.
class CollisionMatrix {
public:
    static constexpr int kLayers = 32;

    CollisionMatrix() { masks_.fill(~0u); }

    static bool ValidLayer(int layer) { return layer >= 0 && layer < kLayers; }

    void SetIgnore(int a, int b, bool ignore) {
        if (ignore) {
            masks_[a] &= ~Bit(b);
            masks_[b] &= ~Bit(a);
        } else {
            masks_[a] |= Bit(b);
            masks_[b] |= Bit(a);
        }
    }
    bool Ignores(int a, int b) const { return (masks_[a] & Bit(b)) == 0; }
    uint32_t MaskOf(int layer) const { return masks_[layer]; }
    static uint32_t Bit(int layer) { return 1u << layer; }

private:
    std::array<uint32_t, kLayers> masks_{};
};

} // namespace cd
