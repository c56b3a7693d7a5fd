// Checks the pictures the real-window test saved:
//   citydrive-shotcheck drawn FILE...           each shows a drawn scene: not blank, not one colour
//   citydrive-shotcheck tint BEFORE AFTER X Y W H
//                                               the region (pixels from the top-left) turned
//                                               yellow between the two pictures
//   citydrive-shotcheck differ A B PERCENT     at least PERCENT % of the picture differs between
//                                               the two in 16x16 blocks' mean brightness (so
//                                               smoothed edges alone do not count)
//   citydrive-shotcheck brighter ON OFF X Y W H PERCENT
//                                               at least PERCENT % of the 16x16 blocks inside
//                                               the region are brighter in ON than in OFF (an
//                                               effect drawn there: glow, sparks)
// Exit code 0 when every check holds, 1 otherwise, with the reason on standard error.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stb/stb_image.h>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;

    const unsigned char* At(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

bool Load(const char* file, Picture& picture) {
    int channels = 0;
    unsigned char* data = stbi_load(file, &picture.width, &picture.height, &channels, 4);
    if (!data) {
        std::fprintf(stderr, "%s: cannot read the picture (%s)\n", file, stbi_failure_reason());
        return false;
    }
    picture.rgba.assign(data, data + static_cast<size_t>(picture.width) * picture.height * 4);
    stbi_image_free(data);
    return true;
}

// A drawn screen has widgets in several colours and a real spread of brightness; a window
// that only cleared, or drew nothing, has neither.
bool CheckDrawn(const char* file) {
    Picture p;
    if (!Load(file, p)) {
        return false;
    }
    std::set<int> colours;
    int darkest = 255 * 3, brightest = 0;
    for (int y = 0; y < p.height; y += 2) {
        for (int x = 0; x < p.width; x += 2) {
            const unsigned char* c = p.At(x, y);
            colours.insert((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
            int sum = c[0] + c[1] + c[2];
            darkest = std::min(darkest, sum);
            brightest = std::max(brightest, sum);
        }
    }
    if (colours.size() < 8 || brightest - darkest < 150) {
        std::fprintf(stderr, "%s: looks blank (%zu colours, brightness from %d to %d)\n", file,
                     colours.size(), darkest, brightest);
        return false;
    }
    std::printf("%s: %dx%d, %zu colours\n", file, p.width, p.height, colours.size());
    return true;
}

int YellowPixels(const Picture& p, int x0, int y0, int w, int h) {
    int count = 0;
    for (int y = y0; y < y0 + h && y < p.height; ++y) {
        for (int x = x0; x < x0 + w && x < p.width; ++x) {
            const unsigned char* c = p.At(x, y);
            count += c[0] > 200 && c[1] > 180 && c[2] < 110;
        }
    }
    return count;
}

bool CheckTint(const char* before, const char* after, int x, int y, int w, int h) {
    Picture a, b;
    if (!Load(before, a) || !Load(after, b)) {
        return false;
    }
    int was = YellowPixels(a, x, y, w, h), now = YellowPixels(b, x, y, w, h);
    if (now < was + 40) {
        std::fprintf(
            stderr,
            "the region %d,%d %dx%d did not turn yellow: %d yellow pixels before, %d after\n", x, y,
            w, h, was, now);
        return false;
    }
    std::printf("the region %d,%d %dx%d turned yellow: %d -> %d yellow pixels\n", x, y, w, h, was,
                now);
    return true;
}

// Mean brightness (0..765) of each 16x16 block, row by row.
std::vector<int> BlockMeans(const Picture& p, int& blocksX, int& blocksY) {
    constexpr int kBlock = 16;
    blocksX = p.width / kBlock;
    blocksY = p.height / kBlock;
    std::vector<int> means;
    for (int by = 0; by < blocksY; ++by) {
        for (int bx = 0; bx < blocksX; ++bx) {
            int sum = 0;
            for (int y = by * kBlock; y < (by + 1) * kBlock; ++y) {
                for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x) {
                    const unsigned char* c = p.At(x, y);
                    sum += c[0] + c[1] + c[2];
                }
            }
            means.push_back(sum / (kBlock * kBlock));
        }
    }
    return means;
}

bool CheckDiffer(const char* first, const char* second, double percent) {
    Picture a, b;
    if (!Load(first, a) || !Load(second, b)) {
        return false;
    }
    if (a.width != b.width || a.height != b.height) {
        std::fprintf(stderr, "%s and %s differ in size\n", first, second);
        return false;
    }
    int bx = 0, by = 0;
    std::vector<int> ma = BlockMeans(a, bx, by), mb = BlockMeans(b, bx, by);
    int differing = 0;
    for (size_t i = 0; i < ma.size(); ++i) {
        differing += std::abs(ma[i] - mb[i]) > 24;
    }
    double share = ma.empty() ? 0 : 100.0 * differing / static_cast<double>(ma.size());
    if (share < percent) {
        std::fprintf(stderr, "%s and %s differ in %.1f%% of their blocks, less than %.1f%%\n",
                     first, second, share, percent);
        return false;
    }
    std::printf("%s and %s differ in %.1f%% of their blocks\n", first, second, share);
    return true;
}

bool CheckBrighter(const char* on, const char* off, int x, int y, int w, int h, double percent) {
    Picture a, b;
    if (!Load(on, a) || !Load(off, b)) {
        return false;
    }
    if (a.width != b.width || a.height != b.height) {
        std::fprintf(stderr, "%s and %s differ in size\n", on, off);
        return false;
    }
    constexpr int kBlock = 16;
    int bx = 0, by = 0;
    std::vector<int> ma = BlockMeans(a, bx, by), mb = BlockMeans(b, bx, by);
    int inside = 0, brighter = 0;
    for (int row = y / kBlock; row < std::min(by, (y + h) / kBlock); ++row) {
        for (int col = x / kBlock; col < std::min(bx, (x + w) / kBlock); ++col) {
            const size_t i = static_cast<size_t>(row) * bx + col;
            ++inside;
            brighter += ma[i] - mb[i] > 12;
        }
    }
    double share = inside ? 100.0 * brighter / inside : 0;
    if (share < percent) {
        std::fprintf(stderr,
                     "the region %d,%d %dx%d of %s is brighter than in %s in %.1f%% of its "
                     "blocks, less than %.1f%%\n",
                     x, y, w, h, on, off, share, percent);
        return false;
    }
    std::printf("the region %d,%d %dx%d of %s is brighter than in %s in %.1f%% of its blocks\n", x,
                y, w, h, on, off, share);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "drawn" && argc > 2) {
        bool ok = true;
        for (int i = 2; i < argc; ++i) {
            ok = CheckDrawn(argv[i]) && ok;
        }
        return ok ? 0 : 1;
    }
    if (mode == "tint" && argc == 8) {
        return CheckTint(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]),
                         std::atoi(argv[6]), std::atoi(argv[7]))
                   ? 0
                   : 1;
    }
    if (mode == "differ" && argc == 5) {
        return CheckDiffer(argv[2], argv[3], std::atof(argv[4])) ? 0 : 1;
    }
    if (mode == "brighter" && argc == 9) {
        return CheckBrighter(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]),
                             std::atoi(argv[6]), std::atoi(argv[7]), std::atof(argv[8]))
                   ? 0
                   : 1;
    }
    std::fprintf(stderr,
                 "usage: %s drawn FILE... | tint BEFORE AFTER X Y W H | differ A B PERCENT | "
                 "brighter ON OFF X Y W H PERCENT\n",
                 argv[0]);
    return 2;
}
