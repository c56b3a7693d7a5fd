// The catalogue's descriptor reader, fed any text a server might send.
#include <cstddef>
#include <cstdint>
#include <string>

#include "crosspromo/SelfCrossPromotionHandler.h"
#include "platform/runtime/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (cd::Log::SetEchoToStderr(false), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    auto desc = cd::SelfCrossPromotionHandler::parseResponse(text);
    if (desc && desc->AppsCount != static_cast<int>(desc->Items.size())) {
        __builtin_trap();
    }
    return 0;
}
