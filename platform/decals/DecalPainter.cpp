#include "platform/decals/DecalPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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

// The brush as one stamp uses it, worked out once per brush, colour and strength rather than
// once per texel: per brush texel, the blend weight of each channel (0..256; alpha keeps its
// value when painting) and the colour it paints.
struct PreparedBrush {
    uint64_t serial = 0;
    uint32_t version = 0;
    Mode mode = Mode::Paint;
    int strength = -1;
    int color[3] = {-1, -1, -1};
    int width = 0, height = 0;
    std::vector<uint16_t> weights;      // 4 a texel
    std::vector<uint16_t> texelWeights; // 1 a texel: the same, for gathering
    std::vector<uint8_t> colors;        // 4 a texel
    // Per texel, where the run of texels of its kind (clear, solid or in between) ends in its
    // row: most of a brush is wholly clear or wholly solid, which needs no blending.
    std::vector<uint16_t> runEnd;
    std::vector<uint8_t> kind;
};

enum Kind : uint8_t { kClear, kSolid, kPartial };

// Painting runs stamp after stamp with the same brush and colour; one prepared brush is kept.
const PreparedBrush& Prepare(const Texture& brush, Mode mode, int strength, const int color[3]) {
    static thread_local PreparedBrush prepared;
    PreparedBrush& p = prepared;
    if (p.serial == brush.serial() && p.version == brush.version() && p.mode == mode &&
        p.strength == strength && std::equal(color, color + 3, p.color) &&
        p.width == brush.width() && p.height == brush.height()) {
        return p;
    }
    p.serial = brush.serial();
    p.version = brush.version();
    p.mode = mode;
    p.strength = strength;
    std::copy(color, color + 3, p.color);
    p.width = brush.width();
    p.height = brush.height();
    const size_t count = static_cast<size_t>(p.width) * p.height;
    p.weights.assign(count * 4, 0);
    p.colors.assign(count * 4, 0);
    const uint8_t* texels = brush.pixels().data();
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* texel = texels + i * 4;
        auto weight = static_cast<uint16_t>((texel[3] * strength + 127) / 255);
        for (int c = 0; c < 3; ++c) {
            p.weights[i * 4 + c] = weight;
            p.colors[i * 4 + c] = static_cast<uint8_t>((texel[c] * color[c] + 128) >> 8);
        }
        p.weights[i * 4 + 3] = mode == Mode::Restore ? weight : 0;
    }
    p.texelWeights.resize(count);
    for (size_t i = 0; i < count; ++i) {
        p.texelWeights[i] = p.weights[i * 4];
    }
    p.kind.resize(count);
    p.runEnd.resize(count);
    for (size_t i = 0; i < count; ++i) {
        uint16_t w = p.weights[i * 4];
        p.kind[i] = w == 0 ? kClear : w == 256 ? kSolid : kPartial;
    }
    for (int y = 0; y < p.height; ++y) {
        const size_t row = static_cast<size_t>(y) * p.width;
        int end = p.width;
        for (int x = p.width - 1; x >= 0; --x) {
            if (x + 1 < p.width && p.kind[row + x] != p.kind[row + x + 1]) {
                end = x + 1;
            }
            p.runEnd[row + x] = static_cast<uint16_t>(end);
        }
    }
    return p;
}

// The pixel loops are plain C++ that the compiler vectorises for the target it builds for. On
// x86-64 that is SSE2, 16 bytes a step, half of what the AVX2 processors most players have can
// move: GCC builds these loops a second time for AVX2 and picks a copy when the game starts.
// Other targets, other compilers and the sanitizer builds (kept to the one copy every target
// has) build the plain loops only.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) &&                             \
    !defined(__SANITIZE_ADDRESS__)
#define CD_PIXEL_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define CD_PIXEL_LOOP
#endif

inline uint8_t BlendByte(uint8_t dst, uint8_t src, uint16_t w) {
    const auto mixed = static_cast<uint16_t>(static_cast<uint16_t>(dst * (256 - w)) +
                                             static_cast<uint16_t>(src * w));
    return static_cast<uint8_t>(mixed >> 8);
}

// dst <- (dst * (256 - w) + src * w) >> 8, byte by byte. This equals dst + ((src - dst) * w >> 8)
// and never leaves 16 bits (at most 255 * 256). Blocks of a fixed length are what the compiler
// turns into vector code at -O2 on any target: long ones while they last, so the loop's own
// counting is spread over several vectors, then short ones; the tail goes byte by byte.
template <size_t kBlock>
size_t BlendBlocks(uint8_t* __restrict dst, const uint8_t* __restrict src,
                   const uint16_t* __restrict weight, size_t i, size_t bytes) {
    for (; i + kBlock <= bytes; i += kBlock) {
        for (size_t j = 0; j < kBlock; ++j) {
            dst[i + j] = BlendByte(dst[i + j], src[i + j], weight[i + j]);
        }
    }
    return i;
}

CD_PIXEL_LOOP void BlendRow(uint8_t* __restrict dst, const uint8_t* __restrict src,
                            const uint16_t* __restrict weight, size_t bytes) {
    size_t i = BlendBlocks<64>(dst, src, weight, 0, bytes);
    i = BlendBlocks<16>(dst, src, weight, i, bytes);
    for (; i < bytes; ++i) {
        dst[i] = BlendByte(dst[i], src[i], weight[i]);
    }
}

// A solid run of paint: the colour replaces red, green and blue; alpha stays. A texel is one
// 32-bit word here, masked rather than chosen byte by byte (the mask is built from bytes, so it
// holds whatever the byte order); the blocks of 16 texels become vector code.
template <size_t kBlock>
size_t PaintSolidBlocks(uint8_t* __restrict dst, const uint8_t* __restrict src, size_t i,
                        size_t texels) {
    static constexpr uint8_t kAlphaBytes[4] = {0, 0, 0, 255};
    uint32_t alpha;
    std::memcpy(&alpha, kAlphaBytes, 4);
    for (; i + kBlock <= texels; i += kBlock) {
        for (size_t j = 0; j < kBlock; ++j) {
            uint32_t canvas, paint;
            std::memcpy(&canvas, dst + (i + j) * 4, 4);
            std::memcpy(&paint, src + (i + j) * 4, 4);
            canvas = (canvas & alpha) | (paint & ~alpha);
            std::memcpy(dst + (i + j) * 4, &canvas, 4);
        }
    }
    return i;
}

CD_PIXEL_LOOP void PaintSolid(uint8_t* __restrict dst, const uint8_t* __restrict src,
                              size_t texels) {
    size_t i = PaintSolidBlocks<16>(dst, src, 0, texels);
    i = PaintSolidBlocks<4>(dst, src, i, texels);
    for (; i < texels; ++i) {
        std::memcpy(dst + i * 4, src + i * 4, 3);
    }
}

// The brush texels under one span, in the span's order, when they are not already contiguous.
struct RowScratch {
    std::vector<uint16_t> weights;
    std::vector<uint8_t> colors;
};

// Brush coordinates in 16.16 fixed point.
constexpr int kBrushShift = 16;
constexpr double kBrushOne = 1 << kBrushShift;
// Texel-space triangle corners in 1/256 of a texel: exact edge tests, so texels on an edge two
// triangles share are painted by exactly one of them.
constexpr double kSubTexel = 256;

int64_t RoundToInt(double v) {
    return static_cast<int64_t>(v < 0 ? v - 0.5 : v + 0.5);
}

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// One test on the texel column x of each row, a * x + b >= least, with b growing by db from one
// row to the next: a triangle's edge or one side of the brush square.
struct RowTest {
    int64_t a, b, db, least;
};

// A test with a != 0, as a bound on x: with M = b - least it is ceil(-M / a) from below (a > 0)
// or floor(M / -a) from above (a < 0). M grows by db a row, so floor(M / |a|) is kept exactly,
// row after row, as a quotient and a remainder, without a division.
class RowBound {
public:
    RowBound() = default;
    explicit RowBound(const RowTest& t) : step_(t.a < 0 ? -t.a : t.a) {
        const int64_t m = t.b - t.least;
        floor_ = FloorDiv(m, step_);
        rest_ = m - floor_ * step_;
        quotient_ = FloorDiv(t.db, step_);
        remainder_ = t.db - quotient_ * step_;
    }
    // The same bound on every row (a side of an unturned brush, an upright edge).
    bool constant() const { return quotient_ == 0 && remainder_ == 0; }
    int64_t lowest() const { return -floor_; } // a > 0
    int64_t highest() const { return floor_; } // a < 0
    void NextRow() {
        floor_ += quotient_;
        rest_ += remainder_;
        if (rest_ >= step_) {
            rest_ -= step_;
            floor_ += 1;
        }
    }

private:
    int64_t step_ = 1, floor_ = 0, rest_ = 0, quotient_ = 0, remainder_ = 0;
};

struct Painting {
    Texture& canvas;
    const PreparedBrush& brush;
    Mode mode;
    const uint8_t* original;
    RowScratch& scratch;
    int minX = std::numeric_limits<int>::max(), minY = std::numeric_limits<int>::max();
    int maxX = -1, maxY = -1;
};

void MarkPainted(Painting& p, int y, int xa, int xb) {
    p.minX = std::min(p.minX, xa);
    p.maxX = std::max(p.maxX, xb);
    p.minY = std::min(p.minY, y);
    p.maxY = std::max(p.maxY, y);
}

// A span lying texel for texel on one brush row, from brush texel `first` of the row starting
// at brush texel `row`, run by run: clear runs are skipped, solid ones copied, the rest blended.
// The brush's tables are taken into locals first: the byte stores below may alias anything, and
// would otherwise have the tables' pointers read again run after run.
void PaintRuns(Painting& p, uint8_t* dst, size_t at, size_t row, size_t first, int n) {
    const PreparedBrush& b = p.brush;
    const uint16_t* const runEnd = b.runEnd.data() + row;
    const uint8_t* const kind = b.kind.data() + row;
    const uint8_t* const colors = b.colors.data() + row * 4;
    const uint16_t* const weights = b.weights.data() + row * 4;
    const uint8_t* const original = p.original + at;
    const bool paint = p.mode == Mode::Paint;
    const int start = static_cast<int>(first);
    for (int i = 0; i < n;) {
        const int texel = start + i;
        const int end = std::min(n, runEnd[texel] - start);
        const auto count = static_cast<size_t>(end - i);
        const size_t byte = static_cast<size_t>(i) * 4, brushByte = static_cast<size_t>(texel) * 4;
        switch (kind[texel]) {
        case kClear:
            break;
        case kSolid:
            if (paint) {
                PaintSolid(dst + byte, colors + brushByte, count);
            } else {
                std::memcpy(dst + byte, original + byte, count * 4);
            }
            break;
        default:
            BlendRow(dst + byte, paint ? colors + brushByte : original + byte, weights + brushByte,
                     count * 4);
        }
        i = end;
    }
}

// The texels [xa, xb] of row y, whose brush coordinates start at (su, sv) and step by (dsu, dsv)
// a texel.
struct Span {
    int y, xa, xb;
    int64_t su, sv, dsu, dsv;

    bool TexelForTexel() const { return dsv == 0 && dsu == (int64_t{1} << kBrushShift); }
    // Whether `next`, on the same row, carries on from this span's right end: the same brush
    // texels (texel for texel) or the same brush coordinates its texels would take here.
    bool ContinuedBy(const Span& next) const {
        if (next.y != y || next.xa != xb + 1 || next.dsu != dsu || next.dsv != dsv) {
            return false;
        }
        const int64_t n = next.xa - xa;
        if (TexelForTexel()) {
            return (next.su >> kBrushShift) == (su >> kBrushShift) + n &&
                   (next.sv >> kBrushShift) == (sv >> kBrushShift);
        }
        return next.su == su + dsu * n && next.sv == sv + dsv * n;
    }
};

void PaintSpan(Painting& p, const Span& span) {
    const int y = span.y, xa = span.xa, xb = span.xb;
    const int64_t su = span.su, sv = span.sv, dsu = span.dsu, dsv = span.dsv;
    const int n = xb - xa + 1;
    const size_t at = (static_cast<size_t>(y) * p.canvas.width() + xa) * 4;
    uint8_t* dst = p.canvas.mutablePixels() + at;
    const PreparedBrush& b = p.brush;
    MarkPainted(p, y, xa, xb);
    if (span.TexelForTexel()) {
        // The brush lies texel for texel along the row: read it in place.
        PaintRuns(p, dst, at, static_cast<size_t>(sv >> kBrushShift) * b.width,
                  static_cast<size_t>(su >> kBrushShift), n);
        return;
    }
    // Turned or scaled: gather the brush texels under the span, then blend them in one go.
    p.scratch.weights.resize(static_cast<size_t>(n) * 4);
    p.scratch.colors.resize(static_cast<size_t>(n) * 4);
    uint16_t* __restrict weights = p.scratch.weights.data();
    uint8_t* __restrict colors = p.scratch.colors.data();
    // Locals, so the stores (bytes, which may alias anything) do not reload the brush's
    // pointers texel after texel; one weight a texel is read (a small brush table stays in
    // the cache) and spread over its channels, alpha only when restoring.
    const uint16_t* __restrict brushWeights = b.texelWeights.data();
    const uint8_t* __restrict brushColors = b.colors.data();
    const int64_t brushWidth = b.width;
    const uint16_t alphaMask = p.mode == Mode::Paint ? 0 : 0xFFFF;
    int64_t u = su, v = sv;
    for (int i = 0; i < n; ++i, u += dsu, v += dsv) {
        const auto texel =
            static_cast<size_t>((v >> kBrushShift) * brushWidth + (u >> kBrushShift));
        const uint16_t w = brushWeights[texel];
        weights[i * 4] = w;
        weights[i * 4 + 1] = w;
        weights[i * 4 + 2] = w;
        weights[i * 4 + 3] = w & alphaMask;
        std::memcpy(colors + i * 4, brushColors + texel * 4, 4);
    }
    BlendRow(dst, p.mode == Mode::Paint ? colors : p.original + at, weights,
             static_cast<size_t>(n) * 4);
}

// Narrows a texel-space box to the stamp's footprint, the parallelogram onto which the brush
// square maps, so a small stamp on a large triangle visits only the rows it covers.
void NarrowToStamp(Vec2 t0, Vec2 b0, double ux, double uy, double vx, double vy, double bw,
                   double bh, double& left, double& right, double& bottom, double& top) {
    const double det = ux * vy - uy * vx;
    if (std::fabs(det) < 1e-12) {
        return;
    }
    double fx0 = 1e300, fx1 = -1e300, fy0 = 1e300, fy1 = -1e300;
    for (double U : {0.0, bw}) {
        for (double V : {0.0, bh}) {
            const double du = U - b0.x * bw, dv = V - b0.y * bh;
            const double x = t0.x - 0.5 + (vy * du - uy * dv) / det;
            const double y = t0.y - 0.5 + (-vx * du + ux * dv) / det;
            fx0 = std::min(fx0, x);
            fx1 = std::max(fx1, x);
            fy0 = std::min(fy0, y);
            fy1 = std::max(fy1, y);
        }
    }
    left = std::max(left, fx0);
    right = std::min(right, fx1);
    bottom = std::max(bottom, fy0);
    top = std::min(top, fy1);
}

// One triangle's rows, in texture space. Per row, the texels inside the triangle and under the
// stamp form one span, bounded by the three edges and the four sides of the brush square; each
// bound is followed exactly from row to row (integer edge tests, and the brush coordinates the
// blend will use), so the blend itself needs no test or clamp. Bounds that stay put (a side of
// an unturned brush, an upright edge) are taken once, so a row only follows those that move.
struct TriangleWalk {
    int64_t firstRow = 0, lastRow = -1;
    int64_t x0 = 0, least = 0, most = -1;
    std::array<RowBound, 7> lower, upper;
    size_t lowers = 0, uppers = 0;
    int64_t suRow = 0, svRow = 0, dsuRow = 0, dsvRow = 0, dsu = 0, dsv = 0;

    // The span of the next row (each row from firstRow to lastRow in turn), if it has one.
    bool NextRow(Span& span, int64_t y) {
        int64_t from = least, to = most;
        for (size_t k = 0; k < lowers; ++k) {
            from = std::max(from, lower[k].lowest());
            lower[k].NextRow();
        }
        for (size_t k = 0; k < uppers; ++k) {
            to = std::min(to, upper[k].highest());
            upper[k].NextRow();
        }
        const int64_t su = suRow + dsu * from, sv = svRow + dsv * from;
        suRow += dsuRow;
        svRow += dsvRow;
        if (from > to) {
            return false;
        }
        span = {static_cast<int>(y),
                static_cast<int>(x0 + from),
                static_cast<int>(x0 + to),
                su,
                sv,
                dsu,
                dsv};
        return true;
    }
};

bool WalkTriangle(const Painting& p, const Vec2 t[3], const Vec2 b[3], TriangleWalk& walk) {
    const Texture& canvas = p.canvas;
    // Far outside any texture (or not numbers at all): nothing to paint, and no fixed point.
    constexpr double kFar = 1 << 20;
    for (int k = 0; k < 3; ++k) {
        if (!(std::fabs(t[k].x) < kFar && std::fabs(t[k].y) < kFar && std::fabs(b[k].x) < kFar &&
              std::fabs(b[k].y) < kFar)) {
            return false;
        }
    }
    int64_t X[3], Y[3];
    for (int k = 0; k < 3; ++k) {
        X[k] = RoundToInt(static_cast<double>(t[k].x) * kSubTexel);
        Y[k] = RoundToInt(static_cast<double>(t[k].y) * kSubTexel);
    }
    const int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    const double v0x = t[1].x - t[0].x, v0y = t[1].y - t[0].y;
    const double v1x = t[2].x - t[0].x, v1y = t[2].y - t[0].y;
    const double d = v0x * v1y - v1x * v0y;
    if (area == 0 || std::fabs(d) < 1e-12) {
        return false;
    }
    // Brush coordinates (texels of the brush) as affine functions of the texel position.
    const double w1x = v1y / d, w1y = -v1x / d, w2x = -v0y / d, w2y = v0x / d;
    const double bw = p.brush.width, bh = p.brush.height;
    const double ux = ((b[1].x - b[0].x) * w1x + (b[2].x - b[0].x) * w2x) * bw;
    const double uy = ((b[1].x - b[0].x) * w1y + (b[2].x - b[0].x) * w2y) * bw;
    const double vx = ((b[1].y - b[0].y) * w1x + (b[2].y - b[0].y) * w2x) * bh;
    const double vy = ((b[1].y - b[0].y) * w1y + (b[2].y - b[0].y) * w2y) * bh;
    // A triangle a fraction of a texel across, under which the brush runs thousands of texels
    // a step: it takes no paint rather than overflow the fixed point.
    constexpr double kSteepest = 1 << 20;
    if (!(std::fabs(ux) < kSteepest && std::fabs(uy) < kSteepest && std::fabs(vx) < kSteepest &&
          std::fabs(vy) < kSteepest)) {
        return false;
    }

    double left = std::min({t[0].x, t[1].x, t[2].x}), right = std::max({t[0].x, t[1].x, t[2].x});
    double bottom = std::min({t[0].y, t[1].y, t[2].y}), top = std::max({t[0].y, t[1].y, t[2].y});
    NarrowToStamp(t[0], b[0], ux, uy, vx, vy, bw, bh, left, right, bottom, top);
    const int y0 = static_cast<int>(std::max(0.0, std::floor(bottom) - 1));
    const int y1 = static_cast<int>(std::min(canvas.height() - 1.0, std::ceil(top) + 1));
    const int64_t x0 = static_cast<int64_t>(std::max(0.0, std::floor(left) - 1));
    const int64_t x1 = static_cast<int64_t>(std::min(canvas.width() - 1.0, std::ceil(right) + 1));
    if (y0 > y1 || x0 > x1) {
        return false;
    }

    // Everything below counts columns from x0 and rows from y0.
    std::array<RowTest, 7> tests;
    size_t count = 0;
    int order[3] = {0, 1, 2};
    if (area < 0) {
        std::swap(order[1], order[2]);
    }
    for (int e = 0; e < 3; ++e) {
        int i = order[e], j = order[(e + 1) % 3];
        const int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
        // Of the two triangles sharing an edge (walked in opposite directions), the one walking
        // it upwards, or leftwards when it is level, owns the texels on it.
        const bool owns = dy > 0 || (dy == 0 && dx < 0);
        // dx * (py - Yi) - dy * (px - Xi) >= 0 (> 0 off its own edges), px = 256 x + 128.
        const int64_t py = int64_t{y0} * 256 + 128, px = x0 * 256 + 128;
        tests[count++] = {-dy * 256, dx * (py - Y[i]) - dy * (px - X[i]), dx * 256, owns ? 0 : 1};
    }
    // Brush coordinates in 16.16 fixed point: su = su0 + dsu * x + dsuRow * y, the same for v.
    const double cx = x0 + 0.5 - t[0].x, cy = y0 + 0.5 - t[0].y;
    const int64_t su0 = RoundToInt((b[0].x * bw + ux * cx + uy * cy) * kBrushOne);
    const int64_t sv0 = RoundToInt((b[0].y * bh + vx * cx + vy * cy) * kBrushOne);
    const int64_t dsu = RoundToInt(ux * kBrushOne), dsuRow = RoundToInt(uy * kBrushOne);
    const int64_t dsv = RoundToInt(vx * kBrushOne), dsvRow = RoundToInt(vy * kBrushOne);
    const int64_t uEnd = static_cast<int64_t>(p.brush.width) << kBrushShift;
    const int64_t vEnd = static_cast<int64_t>(p.brush.height) << kBrushShift;
    tests[count++] = {dsu, su0, dsuRow, 0};              // su >= 0
    tests[count++] = {-dsu, uEnd - 1 - su0, -dsuRow, 0}; // su < uEnd
    tests[count++] = {dsv, sv0, dsvRow, 0};              // sv >= 0
    tests[count++] = {-dsv, vEnd - 1 - sv0, -dsvRow, 0}; // sv < vEnd

    // A test that does not depend on x (a = 0) limits the rows: M + db * k >= 0 for row y0 + k.
    int64_t firstRow = y0, lastRow = y1;
    for (const RowTest& test : tests) {
        if (test.a != 0) {
            continue;
        }
        const int64_t m = test.b - test.least;
        if (test.db == 0) {
            lastRow = m < 0 ? firstRow - 1 : lastRow;
        } else if (test.db > 0) {
            firstRow = std::max(firstRow, y0 - FloorDiv(m, test.db));
        } else {
            lastRow = std::min(lastRow, y0 + FloorDiv(m, -test.db));
        }
    }
    if (firstRow > lastRow) {
        return false;
    }
    // The others bound x from below or above, followed row by row from the first row.
    walk.firstRow = firstRow;
    walk.lastRow = lastRow;
    walk.x0 = x0;
    walk.least = 0;
    walk.most = x1 - x0;
    walk.lowers = walk.uppers = 0;
    const int64_t skipped = firstRow - y0;
    for (RowTest test : tests) {
        test.b += test.db * skipped;
        if (test.a == 0) {
            continue;
        }
        const RowBound bound(test);
        if (bound.constant()) {
            walk.least = test.a > 0 ? std::max(walk.least, bound.lowest()) : walk.least;
            walk.most = test.a < 0 ? std::min(walk.most, bound.highest()) : walk.most;
        } else if (test.a > 0) {
            walk.lower[walk.lowers++] = bound;
        } else {
            walk.upper[walk.uppers++] = bound;
        }
    }
    walk.suRow = su0 + dsuRow * skipped;
    walk.svRow = sv0 + dsvRow * skipped;
    walk.dsuRow = dsuRow;
    walk.dsvRow = dsvRow;
    walk.dsu = dsu;
    walk.dsv = dsv;
    return true;
}

// The triangles' spans row by row, in the triangles' order within a row, so a texel two
// triangles share still takes them in that order. A span that the one before it carries on
// from, or that carries on from it (the two halves of a row a quad's diagonal splits), joins
// it: they share no texel, so which goes first makes no difference, and the row has one span
// to set up and paint instead of two.
void PaintRows(Painting& p, std::vector<TriangleWalk>& walks, int64_t firstRow, int64_t lastRow) {
    for (int64_t y = firstRow; y <= lastRow; ++y) {
        Span pending{}, next{};
        bool any = false;
        for (TriangleWalk& walk : walks) {
            if (y < walk.firstRow || y > walk.lastRow || !walk.NextRow(next, y)) {
                continue;
            }
            if (any && pending.ContinuedBy(next)) {
                pending.xb = next.xb;
                continue;
            }
            if (any && next.ContinuedBy(pending)) {
                next.xb = pending.xb;
                pending = next;
                continue;
            }
            if (any) {
                PaintSpan(p, pending);
            }
            pending = next;
            any = true;
        }
        if (any) {
            PaintSpan(p, pending);
        }
    }
}

bool Apply(Mode mode, MeshRenderer& target, const Vector3& position, const Quaternion& rotation,
           const Texture& stamp, const DecalOptions& options) {
    const Mesh* mesh = target.mesh.get();
    // Brush coordinates run in 16.16 fixed point: a brush is at most 16384 texels a side.
    if (!mesh || mesh->uv.size() != mesh->vertices.size() || stamp.width() <= 0 ||
        stamp.height() <= 0 || stamp.width() > 16384 || stamp.height() > 16384) {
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
    const int paint[3] = {fixed(color.r), fixed(color.g), fixed(color.b)};
    static thread_local RowScratch scratch;
    Painting painting{*canvas, Prepare(stamp, mode, fixed(strength), paint), mode,
                      surface->original.data(), scratch};

    const Transform& frame = target.transform();
    static thread_local std::vector<Vector3> world;
    world.resize(mesh->vertices.size());
    for (size_t i = 0; i < world.size(); ++i) {
        world[i] = frame.TransformPoint(mesh->vertices[i]);
    }
    const float w = static_cast<float>(canvas->width()), h = static_cast<float>(canvas->height());
    // The faces under the stamp, and how far ahead of it each begins.
    struct Candidate {
        size_t first;
        float depth;
    };
    static thread_local std::vector<Candidate> candidates;
    candidates.clear();
    float nearest = std::numeric_limits<float>::max();
    for (size_t i = 0; i + 2 < mesh->triangles.size(); i += 3) {
        const int idx[3] = {mesh->triangles[i], mesh->triangles[i + 1], mesh->triangles[i + 2]};
        const Vector3 &a = world[idx[0]], &bb = world[idx[1]], &c = world[idx[2]];
        // Only the faces turned towards the stamp take paint (the front winds clockwise).
        Vector3 normal = Vector3::Cross(bb - a, c - a);
        if (Vector3::Dot(normal, s.forward) >= 0) {
            continue;
        }
        Vec2 onStamp[3];
        float depth = std::numeric_limits<float>::max();
        bool anyIn = false;
        for (int k = 0; k < 3; ++k) {
            float ahead = Vector3::Dot(world[idx[k]] - position, s.forward);
            anyIn = anyIn || ahead > 0;
            depth = std::min(depth, std::max(ahead, 0.0f));
            onStamp[k] = OnStamp(s, world[idx[k]]);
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
        candidates.push_back({i, depth});
        nearest = std::min(nearest, depth);
    }
    // Paint lands on the surface the stamp meets first, not on faces further on that happen to
    // face it too (the inside of a car's far door, seen through its windows): only faces within
    // one stamp width behind the nearest take it.
    const float reach = nearest + 2 * s.halfSize;
    static thread_local std::vector<TriangleWalk> walks;
    walks.clear();
    int64_t firstRow = std::numeric_limits<int64_t>::max(), lastRow = -1;
    for (const Candidate& candidate : candidates) {
        if (candidate.depth > reach) {
            continue;
        }
        Vec2 onStamp[3], texel[3];
        for (int k = 0; k < 3; ++k) {
            const int index = mesh->triangles[candidate.first + k];
            onStamp[k] = OnStamp(s, world[index]);
            texel[k] = {mesh->uv[index].x * w, mesh->uv[index].y * h};
        }
        walks.emplace_back();
        if (!WalkTriangle(painting, texel, onStamp, walks.back())) {
            walks.pop_back();
            continue;
        }
        firstRow = std::min(firstRow, walks.back().firstRow);
        lastRow = std::max(lastRow, walks.back().lastRow);
    }
    PaintRows(painting, walks, firstRow, lastRow);
    if (painting.maxX >= 0) {
        canvas->Apply({painting.minX, painting.minY, painting.maxX - painting.minX + 1,
                       painting.maxY - painting.minY + 1});
    }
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
