// libFuzzer target for the scene loader: every input is read as a scene file and as a
// template file and must be refused with a message or built, never crash or hang. Half the
// mutations are libFuzzer's own, half SceneMutator's, which know what scene files look like.
// Build and run: docs/runtime.md ("Fuzzing the loader").
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/SceneMutator.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneBuilder.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    cd::Log::SetEchoToStderr(false);
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
    if (seed % 2 == 0) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    cd::fuzz::SceneMutator mutator(seed);
    std::string text = mutator.Mutate(std::string(reinterpret_cast<const char*>(data), size));
    size_t n = std::min(text.size(), maxSize);
    std::memcpy(data, text.data(), n);
    return n;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cd::Json json;
    std::string error;
    if (!cd::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size), json, error)) {
        return 0;
    }
    // Paths not found in the file are looked up among live objects, so a runtime exists.
    cd::Runtime runtime;
    {
        cd::SceneBuilder scene("fuzz-scene.json");
        if (!scene.BuildScene(json) && scene.Error().find("fuzz-scene.json") != 0) {
            __builtin_trap(); // a refusal always names its file
        }
    }
    {
        cd::SceneBuilder object("fuzz-template.json");
        if (!object.BuildTemplate(json) && object.Error().find("fuzz-template.json") != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
