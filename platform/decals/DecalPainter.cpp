#include "platform/decals/DecalPainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace cd {
namespace {

// A painted copy and the texels it started from, which restoring brings back.
struct Surface {
    std::weak_ptr<Texture> painted;
    std::vector<uint8_t> original;
};

std::vector<Surface>& Surfaces() {
    static std::vector<Surface> surfaces;
    return surfaces;
}

Surface* SurfaceOf(const std::shared_ptr<Texture>& texture) {
    auto& all = Surfaces();
    std::erase_if(all, [](const Surface& s) { return s.painted.expired(); });
    for (Surface& s : all) {
        if (s.painted.lock() == texture) {
            return &s;
        }
    }
    return nullptr;
}

std::shared_ptr<Texture> CopyOf(const Texture* source) {
    if (!source || source->width() <= 0 || source->height() <= 0) {
        return Texture::Create(DecalPainter::kBlankSize, DecalPainter::kBlankSize);
    }
    auto copy = Texture::Create(source->width(), source->height());
    std::memcpy(copy->mutablePixels(), source->pixels().data(), source->pixels().size());
    return copy;
}

Surface* PrepareSurface(MeshRenderer& target) {
    if (!target.sharedMaterial()) {
        target.set_sharedMaterial(Material::Create("Painted"));
    }
    std::shared_ptr<Material> material = target.material();
    std::shared_ptr<Texture> current = material->mainTexture();
    if (current) {
        if (Surface* known = SurfaceOf(current)) {
            return known;
        }
    }
    std::shared_ptr<Texture> painted = CopyOf(current.get());
    painted->set_name(current ? current->name() : "Painted");
    material->set_mainTexture(painted);
    Surfaces().push_back(Surface{painted, painted->pixels()});
    return &Surfaces().back();
}

struct Vec2 {
    float x, y;
};

struct Stamp {
    Vector3 position;
    Quaternion inverse;
    Vector3 forward;
    float halfSize;
    float cosA, sinA;
};

// Where a world point falls on the stamp's square, 0..1 inside it.
Vec2 OnStamp(const Stamp& s, const Vector3& world) {
    Vector3 local = s.inverse * (world - s.position);
    float x = local.x / (2 * s.halfSize);
    float y = local.y / (2 * s.halfSize);
    return {s.cosA * x + s.sinA * y + 0.5f, -s.sinA * x + s.cosA * y + 0.5f};
}

enum class Mode { Paint, Restore };

struct Blend {
    Mode mode;
    int strength; // the stamp's alpha x option alpha (x colour alpha when painting), 0..256
    int color[3]; // the paint colour, 0..256 a channel
    const uint8_t* original;
};

// The x range [from, to] of a row in which lo <= f0 + fx * (x - x0) < hi, narrowed in place.
void Narrow(float f0, float fx, float lo, float hi, int x0, float& from, float& to) {
    if (std::fabs(fx) < 1e-12f) {
        if (f0 < lo || f0 >= hi) {
            to = from - 1;
        }
        return;
    }
    float a = x0 + (lo - f0) / fx, b = x0 + (hi - f0) / fx;
    if (fx < 0) {
        std::swap(a, b);
    }
    from = std::max(from, a);
    to = std::min(to, b);
}

// Blends one texel towards the stamp's colour (or the original texel) by the stamp texel's
// alpha times the stamp's strength, in fixed point.
inline void BlendTexel(uint8_t* dst, const uint8_t* brush, const uint8_t* from, const Blend& b) {
    int k = (brush[3] * b.strength + 127) / 255;
    if (k == 0) {
        return;
    }
    if (b.mode == Mode::Paint) {
        for (int c = 0; c < 3; ++c) {
            int target = (brush[c] * b.color[c] + 128) >> 8;
            dst[c] = static_cast<uint8_t>(dst[c] + (((target - dst[c]) * k) >> 8));
        }
    } else {
        for (int c = 0; c < 4; ++c) {
            dst[c] = static_cast<uint8_t>(dst[c] + (((from[c] - dst[c]) * k) >> 8));
        }
    }
}

// One triangle, in texture space: the stamp's coordinates are an affine function of the texel
// position inside it, so each row's texels under both the triangle and the stamp form one span,
// found up front, and each texel in it costs a few additions and one blend.
void RasterTriangle(Texture& canvas, const Texture& brush, const Vec2 t[3], const Vec2 b[3],
                    const Blend& blend) {
    float v0x = t[1].x - t[0].x, v0y = t[1].y - t[0].y;
    float v1x = t[2].x - t[0].x, v1y = t[2].y - t[0].y;
    float d = v0x * v1y - v1x * v0y;
    if (std::fabs(d) < 1e-9f) {
        return;
    }
    // Barycentric weights w1, w2 of a texel centre, as linear functions of x and y.
    float w1x = v1y / d, w1y = -v1x / d;
    float w2x = -v0y / d, w2y = v0x / d;
    // Stamp coordinates u, v of a texel centre.
    float ux = (b[1].x - b[0].x) * w1x + (b[2].x - b[0].x) * w2x;
    float uy = (b[1].x - b[0].x) * w1y + (b[2].x - b[0].x) * w2y;
    float vx = (b[1].y - b[0].y) * w1x + (b[2].y - b[0].y) * w2x;
    float vy = (b[1].y - b[0].y) * w1y + (b[2].y - b[0].y) * w2y;

    float minX = std::min({t[0].x, t[1].x, t[2].x}), maxX = std::max({t[0].x, t[1].x, t[2].x});
    float minY = std::min({t[0].y, t[1].y, t[2].y}), maxY = std::max({t[0].y, t[1].y, t[2].y});
    int x0 = std::max(0, static_cast<int>(std::floor(minX)));
    int x1 = std::min(canvas.width() - 1, static_cast<int>(std::ceil(maxX)));
    int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    int y1 = std::min(canvas.height() - 1, static_cast<int>(std::ceil(maxY)));
    if (x0 > x1 || y0 > y1) {
        return;
    }
    constexpr float kEdge = 1e-4f;
    const int bw = brush.width(), bh = brush.height();
    const uint8_t* brushPixels = brush.pixels().data();
    uint8_t* pixels = canvas.mutablePixels();
    const size_t width = static_cast<size_t>(canvas.width());
    for (int y = y0; y <= y1; ++y) {
        float py = y + 0.5f - t[0].y;
        float px = x0 + 0.5f - t[0].x;
        float w1 = w1x * px + w1y * py, w2 = w2x * px + w2y * py;
        float u = b[0].x + ux * px + uy * py, v = b[0].y + vx * px + vy * py;
        float from = static_cast<float>(x0), to = static_cast<float>(x1);
        Narrow(w1, w1x, -kEdge, 2, x0, from, to);
        Narrow(w2, w2x, -kEdge, 2, x0, from, to);
        Narrow(w1 + w2, w1x + w2x, -1, 1 + kEdge, x0, from, to);
        Narrow(u, ux, 0, 1, x0, from, to);
        Narrow(v, vx, 0, 1, x0, from, to);
        int xa = std::max(x0, static_cast<int>(std::ceil(from)));
        int xb = std::min(x1, static_cast<int>(std::floor(to)));
        if (xa > xb) {
            continue;
        }
        float su = (u + ux * (xa - x0)) * bw, sv = (v + vx * (xa - x0)) * bh;
        float dsu = ux * bw, dsv = vx * bh;
        size_t index = (static_cast<size_t>(y) * width + xa) * 4;
        for (int x = xa; x <= xb; ++x, index += 4, su += dsu, sv += dsv) {
            int bx = std::clamp(static_cast<int>(su), 0, bw - 1);
            int by = std::clamp(static_cast<int>(sv), 0, bh - 1);
            BlendTexel(pixels + index, brushPixels + (static_cast<size_t>(by) * bw + bx) * 4,
                       blend.original + index, blend);
        }
    }
}

bool Apply(Mode mode, MeshRenderer& target, const Vector3& position, const Quaternion& rotation,
           const Texture& stamp, const DecalOptions& options) {
    const Mesh* mesh = target.mesh.get();
    if (!mesh || mesh->uv.size() != mesh->vertices.size() || stamp.width() <= 0) {
        return false;
    }
    Surface* surface = PrepareSurface(target);
    std::shared_ptr<Texture> canvas = surface->painted.lock();
    float alpha = Mathf::Clamp01(options.normalizedAlpha.value_or(1));
    if (alpha <= 0) {
        return true;
    }
    float angle = options.angleDegrees.value_or(0) * Mathf::Deg2Rad;
    Stamp s{position,
            Quaternion::Inverse(rotation),
            rotation * Vector3::forward(),
            std::max(1e-4f, options.size.value_or(1) * 0.5f),
            std::cos(angle),
            std::sin(angle)};
    Color color = options.color.value_or(Color::white());
    float strength = alpha * (mode == Mode::Paint ? Mathf::Clamp01(color.a) : 1.0f);
    auto fixed = [](float f) { return static_cast<int>(std::lround(Mathf::Clamp01(f) * 256)); };
    Blend blend{mode,
                fixed(strength),
                {fixed(color.r), fixed(color.g), fixed(color.b)},
                surface->original.data()};

    const Transform& frame = target.transform();
    std::vector<Vector3> world(mesh->vertices.size());
    for (size_t i = 0; i < world.size(); ++i) {
        world[i] = frame.TransformPoint(mesh->vertices[i]);
    }
    const float w = static_cast<float>(canvas->width()), h = static_cast<float>(canvas->height());
    for (size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
        const int idx[3] = {mesh->triangles[i], mesh->triangles[i + 1], mesh->triangles[i + 2]};
        const Vector3 &a = world[idx[0]], &bb = world[idx[1]], &c = world[idx[2]];
        // Only the faces turned towards the stamp take paint (the front winds clockwise).
        Vector3 normal = Vector3::Cross(bb - a, c - a);
        if (Vector3::Dot(normal, s.forward) >= 0) {
            continue;
        }
        Vec2 onStamp[3], texel[3];
        bool anyIn = false;
        for (int k = 0; k < 3; ++k) {
            if (Vector3::Dot(world[idx[k]] - position, s.forward) > 0) {
                anyIn = true;
            }
            onStamp[k] = OnStamp(s, world[idx[k]]);
            texel[k] = {mesh->uv[idx[k]].x * w, mesh->uv[idx[k]].y * h};
        }
        auto allBeyond = [&](auto outside) {
            return outside(onStamp[0]) && outside(onStamp[1]) && outside(onStamp[2]);
        };
        if (!anyIn || allBeyond([](Vec2 p) { return p.x < 0; }) ||
            allBeyond([](Vec2 p) { return p.x >= 1; }) ||
            allBeyond([](Vec2 p) { return p.y < 0; }) ||
            allBeyond([](Vec2 p) { return p.y >= 1; })) {
            continue;
        }
        RasterTriangle(*canvas, stamp, texel, onStamp, blend);
    }
    canvas->Apply();
    return true;
}

} // namespace

bool DecalPainter::CreateStamp(MeshRenderer& target, const Vector3& position,
                               const Quaternion& rotation, const Texture& stamp,
                               const DecalOptions& options) {
    return Apply(Mode::Paint, target, position, rotation, stamp, options);
}

bool DecalPainter::RestoreStamp(MeshRenderer& target, const Vector3& position,
                                const Quaternion& rotation, const Texture& stamp,
                                const DecalOptions& options) {
    return Apply(Mode::Restore, target, position, rotation, stamp, options);
}

std::shared_ptr<Texture> DecalPainter::PaintedTexture(MeshRenderer& target) {
    std::shared_ptr<Material> material = target.sharedMaterial();
    std::shared_ptr<Texture> current = material ? material->mainTexture() : nullptr;
    return current && SurfaceOf(current) ? current : nullptr;
}

} // namespace cd
