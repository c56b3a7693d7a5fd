#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cd::test {

// A small PNG of the given size, encoded for real.
std::string PngBytes(int width, int height);
// A PNG signature and header claiming a size, with no pixels behind it.
std::string PngHeaderClaiming(uint32_t width, uint32_t height);

} // namespace cd::test
