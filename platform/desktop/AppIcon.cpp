/*
 * Computes each pixel on its own from signed distances to a few shapes, with no state kept between
 * pixels. Make samples Paint at every pixel; Paint turns distances into alpha with Coverage and
 * stacks the layers with Over, so later calls cover earlier ones. Shapes scale with the side of
 * the icon, while their soft edges stay one pixel wide.
 */
#include "platform/desktop/AppIcon.h"

#include <algorithm>
#include <cmath>

namespace cd {
namespace {

struct Rgba {
    float r, g, b, a;
};

// Colours are not premultiplied, so the weighted sum is divided by the combined alpha; the early
// return avoids dividing by zero where both layers are clear.
Rgba Over(const Rgba& top, const Rgba& under) {
    float a = top.a + under.a * (1 - top.a);
    if (a <= 0) {
        return {0, 0, 0, 0};
    }
    auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

// Coverage of a shape from its signed distance in pixels: a one-pixel soft edge.
float Coverage(float distance) {
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

// Negative inside, positive outside. The box is shrunk by r and the final subtraction grows it
// back with round corners: with hw 10 and r 2, a point 12 right of the centre gives qx 4, so
// distance 2.
float RoundedBoxDistance(float x, float y, float cx, float cy, float hw, float hh, float r) {
    float qx = std::fabs(x - cx) - hw + r;
    float qy = std::fabs(y - cy) - hh + r;
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

// The road narrows towards the horizon: half its width at height v (0 top, 1 bottom).
float RoadHalfWidth(float v) {
    return 0.06f + 0.34f * v;
}

Rgba Paint(float x, float y, float s) {
    float u = x / s, v = y / s;
    Rgba tile{0.98f - 0.10f * v, 0.66f - 0.20f * v, 0.10f, 1};
    Rgba out{0, 0, 0, 0};
    // The one-pixel inset leaves room for the soft edge: at size 64 the last pixel centre, 63.5,
    // lies 0.5 beyond the edge at 63 and gets coverage 0.
    out = Over({tile.r, tile.g, tile.b,
                Coverage(RoundedBoxDistance(x, y, s / 2, s / 2, s / 2 - 1, s / 2 - 1, s * 0.22f))},
               out);
    if (v > 0.35f && v < 0.94f) {
        float dv = (v - 0.35f) / 0.59f;
        float edge = (std::fabs(u - 0.5f) - RoadHalfWidth(dv)) * s;
        // Scaling by the alpha so far keeps this layer, like those after it, from spilling past
        // the tile's rounded corners.
        Rgba road{0.13f, 0.16f, 0.22f, Coverage(edge) * out.a};
        out = Over(road, out);
        bool dash = std::fmod(dv * dv * 6.0f, 1.0f) < 0.5f;
        float line = (std::fabs(u - 0.5f) - 0.01f - 0.015f * dv) * s;
        if (dash) {
            out = Over({1, 0.92f, 0.02f, Coverage(line) * out.a}, out);
        }
    }
    float car = RoundedBoxDistance(x, y, s * 0.5f, s * 0.74f, s * 0.14f, s * 0.09f, s * 0.05f);
    out = Over({0.90f, 0.16f, 0.14f, Coverage(car) * out.a}, out);
    float glass = RoundedBoxDistance(x, y, s * 0.5f, s * 0.705f, s * 0.09f, s * 0.03f, s * 0.02f);
    out = Over({0.75f, 0.88f, 0.98f, Coverage(glass) * out.a}, out);
    return out;
}

} // namespace

AppIcon AppIcon::Make(int size) {
    AppIcon icon;
    icon.size = size;
    icon.pixels.resize(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Rgba c = Paint(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f,
                           static_cast<float>(size));
            uint8_t* p = &icon.pixels[(static_cast<size_t>(y) * size + x) * 4];
            // Blending keeps channels within 0 to 1, so the rounded value fits a byte.
            p[0] = static_cast<uint8_t>(std::lround(c.r * 255));
            p[1] = static_cast<uint8_t>(std::lround(c.g * 255));
            p[2] = static_cast<uint8_t>(std::lround(c.b * 255));
            p[3] = static_cast<uint8_t>(std::lround(c.a * 255));
        }
    }
    return icon;
}

} // namespace cd
