#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/decals/DecalPainter.h"
#include "platform/runtime/Runtime.h"

namespace cd {
namespace {

// A 1 m quad facing -Z, with a 64 x 64 grey texture: 64 texels a metre.
struct Canvas {
    Runtime rt;
    MeshRenderer* renderer = rt.CreateObject("Canvas")->AddComponent<MeshRenderer>();
    std::shared_ptr<Material> shared = Material::Create("Canvas");
    std::shared_ptr<Texture> brush = Texture::Create(8, 8, Color::white());

    Canvas() {
        renderer->mesh = Mesh::CreatePrimitive(PrimitiveType::Quad);
        shared->set_mainTexture(Texture::Create(64, 64, Color{0.5f, 0.5f, 0.5f, 1}));
        renderer->set_sharedMaterial(shared);
    }
    Color At(float u, float v) {
        auto painted = DecalPainter::PaintedTexture(*renderer);
        return painted->GetPixel(static_cast<int>(u * 64), static_cast<int>(v * 64));
    }
};

DecalOptions Red(float size) {
    DecalOptions o;
    o.size = size;
    o.color = Color::red();
    return o;
}

TEST(DecalPainter, StampPaintsItsFootprintOnlyOnAPaintedCopy) {
    Canvas c;
    ASSERT_TRUE(DecalPainter::CreateStamp(*c.renderer, {0, 0, -1}, Quaternion::identity(), *c.brush,
                                          Red(0.25f)));
    EXPECT_EQ(c.At(0.5f, 0.5f), Color::red());
    EXPECT_EQ(c.At(0.1f, 0.1f).g, 128 / 255.0f) << "outside the 0.25 m footprint";
    EXPECT_EQ(c.At(0.5f + 0.2f, 0.5f).r, 128 / 255.0f);
    // The model's own texture and the shared material are untouched.
    EXPECT_EQ(c.shared->mainTexture()->GetPixel(32, 32).r, 128 / 255.0f);
    EXPECT_NE(c.renderer->sharedMaterial(), c.shared);
}

TEST(DecalPainter, RestoreBringsBackTheOriginalUnderTheStamp) {
    Canvas c;
    DecalPainter::CreateStamp(*c.renderer, {0, 0, -1}, Quaternion::identity(), *c.brush, Red(0.5f));
    DecalOptions erase;
    erase.size = 0.25f;
    DecalPainter::RestoreStamp(*c.renderer, {0, 0, -1}, Quaternion::identity(), *c.brush, erase);
    EXPECT_EQ(c.At(0.5f, 0.5f).r, 128 / 255.0f) << "restored";
    EXPECT_EQ(c.At(0.5f + 0.19f, 0.5f), Color::red()) << "painted, outside the smaller restore";
}

TEST(DecalPainter, BackFacesAndZeroAlphaTakeNoPaint) {
    Canvas c;
    // From behind the quad, looking at its back.
    DecalPainter::CreateStamp(*c.renderer, {0, 0, 1}, Quaternion::Euler(0, 180, 0), *c.brush,
                              Red(0.5f));
    EXPECT_EQ(c.At(0.5f, 0.5f).r, 128 / 255.0f);
    DecalOptions invisible = Red(0.5f);
    invisible.normalizedAlpha = 0;
    DecalPainter::CreateStamp(*c.renderer, {0, 0, -1}, Quaternion::identity(), *c.brush, invisible);
    EXPECT_EQ(c.At(0.5f, 0.5f).r, 128 / 255.0f);
}

// What a stamp should do, worked out texel by texel from its definition: the centre of each
// texel, on the first facing triangle holding it, is carried to the world and onto the stamp's
// square; inside it the brush texel there blends the texel towards the paint (or the original).
struct Reference {
    const Mesh& mesh;
    const Transform& frame;
    int width, height;

    std::optional<Vector3> WorldAt(float x, float y, const Vector3& forward) const {
        for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
            const int a = mesh.triangles[i], b = mesh.triangles[i + 1], c = mesh.triangles[i + 2];
            Vector3 pa = frame.TransformPoint(mesh.vertices[a]);
            Vector3 pb = frame.TransformPoint(mesh.vertices[b]);
            Vector3 pc = frame.TransformPoint(mesh.vertices[c]);
            if (Vector3::Dot(Vector3::Cross(pb - pa, pc - pa), forward) >= 0) {
                continue;
            }
            double ax = mesh.uv[a].x * width, ay = mesh.uv[a].y * height;
            double bx = mesh.uv[b].x * width - ax, by = mesh.uv[b].y * height - ay;
            double cx = mesh.uv[c].x * width - ax, cy = mesh.uv[c].y * height - ay;
            double d = bx * cy - cx * by, px = x - ax, py = y - ay;
            double w1 = (px * cy - cx * py) / d, w2 = (bx * py - px * by) / d;
            if (w1 >= -1e-9 && w2 >= -1e-9 && w1 + w2 <= 1 + 1e-9) {
                return pa + (pb - pa) * static_cast<float>(w1) + (pc - pa) * static_cast<float>(w2);
            }
        }
        return std::nullopt;
    }

    // The expected texels after one stamp on `before`.
    std::vector<uint8_t> Stamp(std::vector<uint8_t> before, const std::vector<uint8_t>& original,
                               bool restore, const Vector3& position, const Quaternion& rotation,
                               const Texture& brush, const DecalOptions& o) const {
        float alpha = Mathf::Clamp01(o.normalizedAlpha.value_or(1));
        Color color = o.color.value_or(Color::white());
        float angle = o.angleDegrees.value_or(0) * Mathf::Deg2Rad;
        float size = o.size.value_or(1);
        auto fixed = [](float f) { return static_cast<int>(std::lround(Mathf::Clamp01(f) * 256)); };
        int strength = fixed(alpha * (restore ? 1.0f : Mathf::Clamp01(color.a)));
        int paint[3] = {fixed(color.r), fixed(color.g), fixed(color.b)};
        Vector3 forward = rotation * Vector3::forward();
        Quaternion inverse = Quaternion::Inverse(rotation);
        if (alpha <= 0) {
            return before;
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                auto world = WorldAt(x + 0.5f, y + 0.5f, forward);
                // Only what lies ahead of the stamp takes paint.
                if (!world || Vector3::Dot(*world - position, forward) <= 0) {
                    continue;
                }
                Vector3 local = inverse * (*world - position);
                float sx = local.x / size, sy = local.y / size;
                float u = std::cos(angle) * sx + std::sin(angle) * sy + 0.5f;
                float v = -std::sin(angle) * sx + std::cos(angle) * sy + 0.5f;
                if (u < 0 || u >= 1 || v < 0 || v >= 1) {
                    continue;
                }
                const uint8_t* b =
                    &brush.pixels()[(static_cast<size_t>(v * brush.height()) * brush.width() +
                                     static_cast<size_t>(u * brush.width())) *
                                    4];
                int k = (b[3] * strength + 127) / 255;
                uint8_t* t = &before[(static_cast<size_t>(y) * width + x) * 4];
                const uint8_t* from = &original[(static_cast<size_t>(y) * width + x) * 4];
                for (int c = 0; c < (restore ? 4 : 3); ++c) {
                    int target = restore ? from[c] : (b[c] * paint[c] + 128) >> 8;
                    t[c] = static_cast<uint8_t>(t[c] + (((target - t[c]) * k) >> 8));
                }
            }
        }
        return before;
    }
};

// A soft round brush with colour across it, so a texel taken from the wrong brush texel shows.
std::shared_ptr<Texture> SoftBrush(int n) {
    auto brush = Texture::Create(n, n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            float dx = (x + 0.5f) / n - 0.5f, dy = (y + 0.5f) / n - 0.5f;
            float edge = 1 - 2 * std::sqrt(dx * dx + dy * dy);
            brush->SetPixel(x, y, Color{float(x) / n, float(y) / n, 0.6f, Mathf::Clamp01(edge)});
        }
    }
    return brush;
}

// A soft round brush whose middle is wholly solid and whose corners wholly clear, with colour
// across it: its rows hold runs of clear, solid and partial texels.
std::shared_ptr<Texture> RampBrush(int n) {
    auto brush = Texture::Create(n, n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            float dx = (x + 0.5f) / n - 0.5f, dy = (y + 0.5f) / n - 0.5f;
            float alpha = Mathf::Clamp01(1.6f - 3.2f * std::sqrt(dx * dx + dy * dy));
            brush->SetPixel(x, y, Color{float(x) / n, 0.3f, float(y) / n, alpha});
        }
    }
    return brush;
}

enum class Brush { Solid, Soft, Ramp };

struct StampCase {
    const char* what;
    bool restore;
    Vector3 position;
    float size;
    std::optional<float> alpha;
    std::optional<float> angle;
    Brush brush;
    // Texels whose centre falls within rounding of a brush texel's edge may take the
    // neighbouring brush texel: allowed only for turned stamps, and only a few.
    int allowedStrays;
};

TEST(DecalPainter, StampsMatchTheirTexelByTexelDefinition) {
    // 8 / 64 m and 37 / 64 m lay the 8 and 37 texel brushes texel for texel on the 64 texel
    // canvas; stamped at the middle they straddle the quad's diagonal, whose two halves of a
    // row are painted as one span. Their positions keep texel centres off the brush texels'
    // edges, where rounding may pick either neighbour.
    const StampCase cases[] = {
        {"soft, in the middle", false, {0.02f, -0.03f, -1}, 0.5f, {}, {}, Brush::Soft, 0},
        {"solid, half strength across the diagonal: each texel once",
         false,
         {0, 0, -1},
         0.6f,
         0.5f,
         {},
         Brush::Solid,
         0},
        {"clipped at the lower-left corner",
         false,
         {-0.5f, -0.5f, -1},
         0.5f,
         {},
         {},
         Brush::Soft,
         0},
        {"clipped at the upper-right border",
         false,
         {0.45f, 0.5f, -1},
         0.3f,
         0.8f,
         {},
         Brush::Solid,
         0},
        {"larger than the whole model", false, {0.1f, 0, -1}, 3, {}, {}, Brush::Soft, 0},
        {"turned and soft", false, {0.1f, 0.05f, -1}, 0.7f, 0.9f, 33.0f, Brush::Soft, 4},
        {"zero strength", false, {0, 0, -1}, 0.5f, 0.0f, {}, Brush::Solid, 0},
        {"restore, soft", true, {0.05f, 0, -1}, 0.4f, {}, {}, Brush::Soft, 0},
        {"restore, half strength, turned",
         true,
         {-0.1f, 0.1f, -1},
         0.5f,
         0.5f,
         70.0f,
         Brush::Solid,
         4},
        {"texel for texel, solid, across the diagonal",
         false,
         {0.01f, -0.02f, -1},
         0.125f,
         {},
         {},
         Brush::Solid,
         0},
        {"texel for texel, clear, solid and partial runs across the diagonal",
         false,
         {-0.03f, 0.02f, -1},
         37 / 64.0f,
         {},
         {},
         Brush::Ramp,
         0},
        {"texel for texel, half strength, clipped at the border",
         false,
         {0.4f, 0.05f, -1},
         37 / 64.0f,
         0.5f,
         {},
         Brush::Ramp,
         0},
        {"texel for texel, restore across the diagonal",
         true,
         {0.02f, 0.03f, -1},
         37 / 64.0f,
         {},
         {},
         Brush::Ramp,
         0},
        {"texel for texel, restore, half strength, soft",
         true,
         {-0.04f, 0.01f, -1},
         37 / 64.0f,
         0.5f,
         {},
         Brush::Soft,
         0},
    };
    for (const StampCase& sc : cases) {
        SCOPED_TRACE(sc.what);
        Canvas c;
        auto soft = SoftBrush(37);
        auto ramp = RampBrush(37);
        // A first stamp everywhere, so a restore has paint to take away.
        DecalPainter::CreateStamp(*c.renderer, {0, 0, -1}, Quaternion::identity(), *c.brush,
                                  Red(2));
        auto painted = DecalPainter::PaintedTexture(*c.renderer);
        ASSERT_NE(painted, nullptr);
        const std::vector<uint8_t> original = c.shared->mainTexture()->pixels();
        const std::vector<uint8_t> before = painted->pixels();
        DecalOptions o;
        o.size = sc.size;
        o.normalizedAlpha = sc.alpha;
        o.angleDegrees = sc.angle;
        o.color = Color{0.2f, 0.9f, 0.4f, 1};
        const Texture& brush = sc.brush == Brush::Soft   ? *soft
                               : sc.brush == Brush::Ramp ? *ramp
                                                         : *c.brush;
        Quaternion facing = Quaternion::identity();
        if (sc.restore) {
            DecalPainter::RestoreStamp(*c.renderer, sc.position, facing, brush, o);
        } else {
            DecalPainter::CreateStamp(*c.renderer, sc.position, facing, brush, o);
        }
        Reference ref{*c.renderer->mesh, c.renderer->transform(), 64, 64};
        std::vector<uint8_t> expected =
            ref.Stamp(before, original, sc.restore, sc.position, facing, brush, o);
        int strays = 0, changed = 0, worst = 0;
        for (size_t i = 0; i < expected.size(); i += 4) {
            int d = 0;
            for (int ch = 0; ch < 4; ++ch) {
                d = std::max(d, std::abs(int(expected[i + ch]) - int(painted->pixels()[i + ch])));
            }
            changed += expected[i] != before[i] || expected[i + 1] != before[i + 1];
            strays += d > 1;
            worst = std::max(worst, d);
        }
        if (sc.alpha == 0.0f) {
            EXPECT_EQ(painted->pixels(), before);
        } else {
            EXPECT_GT(changed, 0);
        }
        EXPECT_LE(strays, sc.allowedStrays) << "worst difference " << worst;
        if (sc.allowedStrays == 0) {
            EXPECT_LE(worst, 1);
        }
    }
}

// Two panels side by side in the texture but a quarter metre apart in the world: along a row,
// the texels either side of the seam in the texture take brush texels 16 apart, though the two
// spans meet with no gap between them.
TEST(DecalPainter, APanelsSeamInTheTextureKeepsEachSidesOwnBrushTexels) {
    Canvas c;
    auto mesh = std::make_shared<Mesh>();
    auto panel = [&](float x0, float u0) {
        int first = static_cast<int>(mesh->vertices.size());
        for (auto [dx, dy] : {std::pair{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 1.0f}, {0.0f, 1.0f}}) {
            mesh->vertices.push_back({x0 + dx, dy - 0.5f, 0});
            mesh->uv.push_back({u0 + dx, dy});
            mesh->normals.push_back({0, 0, -1});
        }
        for (int k : {0, 3, 2, 0, 2, 1}) {
            mesh->triangles.push_back(first + k);
        }
    };
    panel(-0.5f, 0);    // the left half of the texture
    panel(0.25f, 0.5f); // the right half, a quarter metre further right
    mesh->RecalculateBounds();
    c.renderer->mesh = mesh;
    auto ramp = RampBrush(37);
    for (bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restore" : "paint");
        DecalPainter::CreateStamp(*c.renderer, {0, 0, -1}, Quaternion::identity(), *c.brush,
                                  Red(3));
        auto painted = DecalPainter::PaintedTexture(*c.renderer);
        const std::vector<uint8_t> original = c.shared->mainTexture()->pixels();
        const std::vector<uint8_t> before = painted->pixels();
        DecalOptions o;
        o.size = 37 / 64.0f; // texel for texel
        o.color = Color{0.2f, 0.9f, 0.4f, 1};
        const Vector3 at{0.12f, 0.01f, -1};
        if (restore) {
            DecalPainter::RestoreStamp(*c.renderer, at, Quaternion::identity(), *ramp, o);
        } else {
            DecalPainter::CreateStamp(*c.renderer, at, Quaternion::identity(), *ramp, o);
        }
        Reference ref{*mesh, c.renderer->transform(), 64, 64};
        const std::vector<uint8_t> expected =
            ref.Stamp(before, original, restore, at, Quaternion::identity(), *ramp, o);
        int worst = 0, changedLeft = 0, changedRight = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            worst = std::max(worst, std::abs(int(expected[i]) - int(painted->pixels()[i])));
            const bool left = (i / 4) % 64 < 32;
            (left ? changedLeft : changedRight) += expected[i] != before[i];
        }
        EXPECT_GT(changedLeft, 0);
        EXPECT_GT(changedRight, 0);
        EXPECT_LE(worst, 1);
    }
}

TEST(DecalPainter, AFullRestoreGivesBackTheExactOriginalBytes) {
    Canvas c;
    auto soft = SoftBrush(16);
    // Some texels of the model's own picture with alpha below one, which painting leaves alone
    // and restoring must bring back too.
    auto own = c.shared->mainTexture();
    for (int i = 0; i < 64; ++i) {
        own->SetPixel(i, (i * 7) % 64, Color{i / 64.0f, 0.3f, 0.9f, 0.25f});
    }
    for (int i = 0; i < 12; ++i) {
        DecalOptions o = Red(0.2f + 0.05f * i);
        o.angleDegrees = 15.0f * i;
        o.color = Color{0.1f * i, 1 - 0.05f * i, 0.5f, 0.7f};
        DecalPainter::CreateStamp(*c.renderer, {0.3f - 0.05f * i, 0.04f * i - 0.2f, -1},
                                  Quaternion::identity(), i % 2 ? *soft : *c.brush, o);
    }
    auto painted = DecalPainter::PaintedTexture(*c.renderer);
    ASSERT_NE(painted->pixels(), own->pixels());
    DecalOptions all;
    all.size = 3;
    DecalPainter::RestoreStamp(*c.renderer, {0, 0, -1}, Quaternion::identity(), *c.brush, all);
    EXPECT_EQ(painted->pixels(), own->pixels());
}

TEST(DecalPainter, AStampMarksOnlyTheRegionItChanged) {
    Canvas c;
    DecalPainter::CreateStamp(*c.renderer, {0, 0, -1}, Quaternion::identity(), *c.brush, Red(0.1f));
    auto painted = DecalPainter::PaintedTexture(*c.renderer);
    painted->ChangesTaken();
    const uint32_t seen = painted->version();
    const std::vector<uint8_t> before = painted->pixels();

    auto soft = SoftBrush(20);
    DecalOptions o = Red(0.3f);
    o.angleDegrees = 20;
    DecalPainter::CreateStamp(*c.renderer, {-0.2f, 0.25f, -1}, Quaternion::identity(), *soft, o);
    TextureRegion region = painted->ChangedSince(seen);
    ASSERT_FALSE(region.empty());
    EXPECT_LT(region.width * region.height, 64 * 64 / 4) << "a small stamp, a small region";
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            size_t i = (static_cast<size_t>(y) * 64 + x) * 4;
            bool inside = x >= region.x && x < region.x + region.width && y >= region.y &&
                          y < region.y + region.height;
            if (!inside) {
                ASSERT_EQ(0, std::memcmp(&before[i], &painted->pixels()[i], 4)) << x << "," << y;
            }
        }
    }
}

// Two panels facing the stamp, one 2 m behind the other and half beside it (the far one like
// the inside of a car's far door, seen through a window): a stamp over both paints the near
// one only; a stamp over the far one alone paints it.
TEST(DecalPainter, PaintLandsOnTheFirstSurfaceOnly) {
    Canvas c;
    auto mesh = std::make_shared<Mesh>();
    auto panel = [&](float x0, float z, float u0) {
        int first = static_cast<int>(mesh->vertices.size());
        for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
            mesh->vertices.push_back({x0 + dx, dy - 0.5f, z});
            mesh->uv.push_back({u0 + dx * 0.5f, static_cast<float>(dy)});
            mesh->normals.push_back({0, 0, -1});
        }
        // Clockwise seen from -Z, as the quad primitive's faces are.
        for (int k : {0, 3, 2, 0, 2, 1}) {
            mesh->triangles.push_back(first + k);
        }
    };
    panel(-0.5f, 0, 0);   // near: the left half of the texture
    panel(0.5f, 2, 0.5f); // far: the right half
    mesh->RecalculateBounds();
    c.renderer->mesh = mesh;
    auto texelOf = [&](int x, int y) {
        return DecalPainter::PaintedTexture(*c.renderer)->GetPixel(x, y);
    };
    const Color grey{128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1};
    ASSERT_TRUE(DecalPainter::CreateStamp(*c.renderer, {0.5f, 0, -1}, Quaternion::identity(),
                                          *c.brush, Red(0.6f)));
    EXPECT_EQ(texelOf(30, 32), Color::red()) << "the near panel's right edge";
    EXPECT_EQ(texelOf(33, 32), grey) << "the far panel's left edge, behind it";
    DecalPainter::CreateStamp(*c.renderer, {1.2f, 0, -1}, Quaternion::identity(), *c.brush,
                              Red(0.3f));
    EXPECT_EQ(texelOf(54, 32), Color::red()) << "the far panel, with nothing before it";
}

} // namespace
} // namespace cd
