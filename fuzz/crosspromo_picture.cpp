// Downloaded picture bytes: the size check and the decoder behind it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/web/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto texture = cd::Picture::Decode(std::span<const uint8_t>(data, size), error);
    if (texture && (texture->width() > cd::Picture::kMaxDimension ||
                    texture->height() > cd::Picture::kMaxDimension)) {
        __builtin_trap();
    }
    return 0;
}
