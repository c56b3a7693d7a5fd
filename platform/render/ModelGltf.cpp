// The glTF parser's code, compiled once. Its writer (never called) needs file streams even
// with its own file access left out.
#include <fstream>

#define TINYGLTF_IMPLEMENTATION
#include "platform/render/ModelGltf.h"
