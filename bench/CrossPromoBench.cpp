// The catalogue's descriptor reading beside bare JSON parsing of the same text, and the main
// thread's cost per frame of the web layer, idle and with downloads in flight.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "crosspromo/SelfCrossPromotionHandler.h"
#include "platform/runtime/Json.h"
#include "platform/web/LocalWebServer.h"
#include "platform/web/WebRequest.h"

namespace cd::bench {
namespace {

std::string Descriptor(int apps) {
    std::string text = R"({"Version": 12, "AppsList-Android": [)";
    for (int i = 0; i < apps; ++i) {
        text += (i ? "," : "") + std::string(R"({"AppTitle": "City App )") + std::to_string(i) +
                R"(", "IconUrl": "https://cdn.citydrive.example/icons/)" + std::to_string(i) +
                R"(.png", "Id": "com.citydrive.app)" + std::to_string(i) + R"("})";
    }
    return text + "]}";
}

void BM_DescriptorParse(benchmark::State& state) {
    std::string text = Descriptor(static_cast<int>(state.range(0)));
    std::mt19937 random(7);
    for (auto _ : state) {
        auto desc = SelfCrossPromotionHandler::parseResponse(text);
        int chosen = std::uniform_int_distribution<int>(0, desc->AppsCount - 1)(random);
        benchmark::DoNotOptimize(desc->Items[static_cast<size_t>(chosen)].Id().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DescriptorParse)->Arg(1000);

void BM_DescriptorParseRaw(benchmark::State& state) {
    std::string text = Descriptor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Json json = Json::parse(text);
        benchmark::DoNotOptimize(json.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DescriptorParseRaw)->Arg(1000);

void BM_WebPollIdle(benchmark::State& state) {
    Web::AbortAll();
    for (auto _ : state) {
        Web::Poll();
    }
}
BENCHMARK(BM_WebPollIdle);

// Twenty downloads stay in flight (the server drips their bodies), the clock stands still so
// none times out, and each iteration is one frame's poll.
void BM_WebPollBusy(benchmark::State& state) {
    LocalWebServer server;
    server.Set("/slow.png", LocalWebServer::Route::Drip(std::string(1 << 20, 'x'), 2000));
    Web::SetClock([] { return 0.0; });
    std::vector<std::shared_ptr<WebRequest>> requests;
    for (int i = 0; i < 20; ++i) {
        requests.push_back(WebRequest::GetPicture(server.base() + "/slow.png"));
        requests.back()->Send();
    }
    for (auto _ : state) {
        Web::Poll();
    }
    state.counters["in_flight"] = static_cast<double>(Web::InFlight());
    Web::AbortAll();
    Web::SetClock(nullptr);
}
BENCHMARK(BM_WebPollBusy);

// Twenty icons downloaded and decoded while frames poll: the longest poll is the figure that
// matters (a frame must never wait on the network or the decoder).
void BM_WebIconBurst(benchmark::State& state) {
    LocalWebServer server;
    std::string icon;
    {
        // A 256x256 PNG made by the texture code's own encoder is not at hand here; any valid
        // PNG the decoder must work through will do, so the sample content's first icon is used.
        std::ifstream in(std::string(CD_DEFAULT_ASSETS_DIR) +
                             "/../tools/promo-server/content/pictures/0-back.png",
                         std::ios::binary);
        icon.assign(std::istreambuf_iterator<char>(in), {});
    }
    server.Set("/icon.png", LocalWebServer::Route::Ok(icon, "image/png"));
    double longest = 0;
    int64_t polls = 0, slow = 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<WebRequest>> requests;
        for (int i = 0; i < 20; ++i) {
            requests.push_back(WebRequest::GetPicture(server.base() + "/icon.png"));
            requests.back()->Send();
        }
        while (Web::InFlight() > 0) {
            auto start = std::chrono::steady_clock::now();
            Web::Poll();
            double took =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count();
            longest = std::max(longest, took);
            ++polls;
            slow += took > 1000;
        }
    }
    state.counters["longest_poll_us"] = longest;
    state.counters["polls"] = static_cast<double>(polls);
    state.counters["polls_over_1ms"] = static_cast<double>(slow);
}
BENCHMARK(BM_WebIconBurst)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace cd::bench
