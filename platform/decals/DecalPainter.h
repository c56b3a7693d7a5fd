#pragma once

#include <memory>
#include <optional>

#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/runtime/Math.h"

namespace cd {

// What a stamp is given besides its pose and texture; an option left out takes its default.
struct DecalOptions {
    std::optional<float> size;            // width of the stamp's square in metres (1)
    std::optional<float> normalizedAlpha; // 0..1 strength of the stamp (1)
    std::optional<Color> color;           // multiplies the stamp texture (white)
    std::optional<float> angleDegrees;    // turns the stamp about its axis (0)
};

// Paints on a model's own texture, on the CPU, in the model's texture space: a stamp texture is
// projected along the stamp's forward axis onto the faces of the model that face it (the
// surface it meets first, to a depth of one stamp width), and the texels under it are blended
// towards the stamp's colour (create) or back towards the model's original texture (restore).
//
// The first stamp on a renderer gives it its own material and a painted copy of the main
// texture (a white one when it had none), so painting changes this model only. Each stamp
// marks the rectangle of texels it changed (Texture::Apply(region)), which is all the renderer
// uploads again.
class DecalPainter {
public:
    static bool CreateStamp(MeshRenderer& target, const Vector3& position,
                            const Quaternion& rotation, const Texture& stamp,
                            const DecalOptions& options);
    static bool RestoreStamp(MeshRenderer& target, const Vector3& position,
                             const Quaternion& rotation, const Texture& stamp,
                             const DecalOptions& options);

    // The painted copy on the renderer's material, or null before its first stamp.
    static std::shared_ptr<Texture> PaintedTexture(MeshRenderer& target);

    // The size of the painted copy made for a renderer that has no main texture.
    static constexpr int kBlankSize = 512;
};

} // namespace cd
