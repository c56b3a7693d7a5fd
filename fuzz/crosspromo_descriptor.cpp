// The catalogue's descriptor reader, fed any text a server might send.
#include <cstddef>
#include <cstdint>
#include <string>

#include "crosspromo/CrossPromoDescriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto desc = cd::ReadCrossPromoDescriptor(text, "AppsList-Android");
    if (desc && (desc->AppsCount != static_cast<int>(desc->Items.size()) ||
                 desc->AppsCount > cd::CrossPromoDescriptor::kMaxApps)) {
        __builtin_trap();
    }
    return 0;
}
