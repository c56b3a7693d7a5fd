#include <gtest/gtest.h>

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

} // namespace
} // namespace cd
