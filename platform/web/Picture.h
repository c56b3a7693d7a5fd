#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/render/Texture.h"

namespace cd {

// Decoding of downloaded PNG and JPEG bytes. The header's size is read first, so a small file
// claiming a huge picture is refused before any pixel memory is taken.
namespace Picture {

inline constexpr int kMaxDimension = 4096;

// Null, with `error` set, for bytes that are not a PNG or JPEG picture or claim more than
// kMaxDimension pixels on a side.
std::shared_ptr<Texture> Decode(std::span<const uint8_t> bytes, std::string& error);

// Decodes on the picture thread; `done` runs on the main thread, from CollectDecoded.
using DecodeDone = std::function<void(std::shared_ptr<Texture>, const std::string& error)>;
void DecodeInBackground(std::vector<uint8_t> bytes, DecodeDone done);
// Hands finished decodes to their callbacks; returns how many.
size_t CollectDecoded();
// Decodes queued or running (not yet collected).
size_t Pending();
// Drops queued decodes and waits for the running one; their callbacks never run.
void CancelAll();

} // namespace Picture
} // namespace cd
