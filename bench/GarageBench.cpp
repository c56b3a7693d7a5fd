// The garage: one press of the shop's arrow, and one brush stamp (and restore) beside a raw copy
// of the texels the stamp covers, measured in the same run.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "garage/VehicleSelection.h"
#include "platform/decals/DecalPainter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Runtime.h"
#include "platform/store/Store.h"

namespace cd::bench {
namespace {

constexpr double kFrame = 1.0 / 60.0;

size_t HeapInUse() {
    return mallinfo2().uordblks;
}

// A press of the right arrow (the left one at the end of the list), and the frame that
// destroys the car shown before; the new car comes with its stored sticker, wheels and levels.
void BM_ShopBrowse(benchmark::State& state) {
    auto store = Store::OpenInMemory();
    Prefs::Install(store.get());
    for (const char* car : {"Hatchback", "CitySedan", "Compact"}) {
        Prefs::SetString(std::string(car) + "Skin", "Sticker3");
        Prefs::SetInt(std::string("SelectedWheels_") + car, 2);
        Prefs::SetInt(std::string(car) + "EngineLevel", 2);
    }
    {
        Runtime rt;
        rt.LoadSceneNow("Garage_SingleCar");
        rt.Frame(kFrame);
        rt.Frame(kFrame);
        VehicleSelection* shop = VehicleSelection::instance;
        bool forward = true;
        auto press = [&] {
            if (shop->carindex == shop->CarCount() - 1) {
                forward = false;
            } else if (shop->carindex == 0) {
                forward = true;
            }
            forward ? shop->RightBtnFun() : shop->LeftBtnFun();
            rt.Frame(kFrame);
        };
        for (int i = 0; i < 40; ++i) {
            press(); // every car template loaded and cached before the figures start
        }
        size_t before = HeapInUse();
        for (int i = 0; i < 1000; ++i) {
            press();
        }
        state.counters["heap_growth_kb_per_1000"] = (double(HeapInUse()) - double(before)) / 1024;
        for (auto _ : state) {
            press();
        }
    }
    Prefs::Install(nullptr);
}
BENCHMARK(BM_ShopBrowse)->Unit(benchmark::kMicrosecond);

// A frame of the garage with no press: what BM_ShopBrowse's frame costs by itself.
void BM_ShopIdleFrame(benchmark::State& state) {
    Runtime rt;
    rt.LoadSceneNow("Garage_SingleCar");
    rt.Frame(kFrame);
    for (auto _ : state) {
        rt.Frame(kFrame);
    }
}
BENCHMARK(BM_ShopIdleFrame)->Unit(benchmark::kMicrosecond);

constexpr int kCanvas = 1024;
constexpr int kBrush = 128;

// A 1 m square facing the stamp, its texture 1024 texels a metre: a 0.125 m stamp covers
// 128 x 128 texels, as the raw copy does.
struct StampFixture {
    Runtime rt;
    GameObject* object = rt.CreateObject("Canvas");
    MeshRenderer* renderer = object->AddComponent<MeshRenderer>();
    std::shared_ptr<Texture> brush = Texture::Create(kBrush, kBrush, Color::white());
    DecalOptions options;

    StampFixture() {
        renderer->mesh = Mesh::CreatePrimitive(PrimitiveType::Quad);
        auto material = Material::Create("Canvas");
        material->set_mainTexture(Texture::Create(kCanvas, kCanvas, Color::white()));
        renderer->set_sharedMaterial(material);
        options.size = 0.125f;
        options.color = Color{0.2f, 0.4f, 0.9f, 1};
        Stamp(); // the painted copy is made once, by the first stamp
    }
    // The quad faces -Z; the stamp looks along +Z at its middle.
    void Stamp() {
        DecalPainter::CreateStamp(*renderer, {0.1f, 0.1f, -1}, Quaternion::identity(), *brush,
                                  options);
    }
    void Restore() {
        DecalPainter::RestoreStamp(*renderer, {0.1f, 0.1f, -1}, Quaternion::identity(), *brush,
                                   options);
    }
};

// A soft round brush (clear corners, a solid middle, a ramp between), turned 30 degrees: the
// stamp as BrushPaint makes it with random rotation, every row gathered from the brush.
std::shared_ptr<Texture> SoftBrush() {
    auto brush = Texture::Create(kBrush, kBrush);
    for (int y = 0; y < kBrush; ++y) {
        for (int x = 0; x < kBrush; ++x) {
            float dx = (x + 0.5f) / kBrush - 0.5f, dy = (y + 0.5f) / kBrush - 0.5f;
            float alpha = std::clamp(1.6f - 3.2f * std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            brush->SetPixel(x, y, Color{1, 1, 1, alpha});
        }
    }
    return brush;
}

void BM_DecalStampSoftTurned(benchmark::State& state) {
    StampFixture f;
    f.brush = SoftBrush();
    f.options.angleDegrees = 30;
    for (auto _ : state) {
        f.Stamp();
    }
    state.SetItemsProcessed(state.iterations() * kBrush * kBrush);
}
BENCHMARK(BM_DecalStampSoftTurned)->Unit(benchmark::kMicrosecond);

void BM_DecalStamp(benchmark::State& state) {
    StampFixture f;
    for (auto _ : state) {
        f.Stamp();
    }
    state.SetItemsProcessed(state.iterations() * kBrush * kBrush);
}
BENCHMARK(BM_DecalStamp)->Unit(benchmark::kMicrosecond);

void BM_DecalRestore(benchmark::State& state) {
    StampFixture f;
    for (auto _ : state) {
        f.Restore();
    }
    state.SetItemsProcessed(state.iterations() * kBrush * kBrush);
}
BENCHMARK(BM_DecalRestore)->Unit(benchmark::kMicrosecond);

// The baseline: copying the same 128 x 128 footprint's texels row by row, no projection.
void BM_TextureBlitRaw(benchmark::State& state) {
    auto canvas = Texture::Create(kCanvas, kCanvas, Color::white());
    auto source = Texture::Create(kBrush, kBrush, Color::red());
    for (auto _ : state) {
        uint8_t* dst = canvas->mutablePixels();
        const uint8_t* src = source->pixels().data();
        for (int y = 0; y < kBrush; ++y) {
            std::memcpy(dst + ((size_t(y) + 600) * kCanvas + 600) * 4, src + size_t(y) * kBrush * 4,
                        kBrush * 4);
        }
        canvas->Apply();
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBrush * kBrush);
}
BENCHMARK(BM_TextureBlitRaw)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace cd::bench
