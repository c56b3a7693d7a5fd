#pragma once

// Mutations of scene and template files for the loader's fuzzing: each keeps most of a real
// file and breaks one thing the way a hand edit, a bad generator or a damaged download would
// (a value of the wrong type, a number out of range, a key renamed, deep nesting, a cut or a
// repeated span). Deterministic for a seed, so a finding replays.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace cd::fuzz {

class SceneMutator {
public:
    explicit SceneMutator(uint32_t seed) : rng_(seed) {}

    // One to three mutations of `text`.
    std::string Mutate(std::string text) {
        const int count = 1 + static_cast<int>(Below(3));
        for (int i = 0; i < count; ++i) {
            MutateOnce(text);
        }
        return text;
    }

private:
    static constexpr std::string_view kValues[] = {"1e999",
                                                   "-1e999",
                                                   "1e300",
                                                   "99999999999",
                                                   "18446744073709551615",
                                                   "-1",
                                                   "0.5",
                                                   "\"x\"",
                                                   "\"\"",
                                                   "[]",
                                                   "{}",
                                                   "null",
                                                   "true",
                                                   "[1e999]",
                                                   "{\"type\": 5}",
                                                   "[{\"name\": 5}]",
                                                   "\"/Missing/Path\""};
    static constexpr std::string_view kKeys[] = {
        "template", "components", "children", "overrides", "type",  "component", "name",
        "set",      "enabled",    "target",   "call",      "arg",   "states",    "transitions",
        "position", "layer",      "tag",      "active",    "model", "from",      "value"};

    uint32_t Below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(rng_() % n); }
    size_t At(const std::string& text) { return Below(static_cast<uint32_t>(text.size() + 1)); }

    // The start of a value after a random position: a number, string, list or object.
    size_t ValueAfter(const std::string& text, size_t from) {
        size_t colon = text.find_first_of(":[,", from);
        if (colon == std::string::npos) {
            return std::string::npos;
        }
        size_t start = text.find_first_not_of(" \n\t", colon + 1);
        return start;
    }

    // The end of the simple value (number, literal, string) at `start`, or npos.
    static size_t SimpleEnd(const std::string& text, size_t start) {
        if (start >= text.size()) {
            return std::string::npos;
        }
        if (text[start] == '"') {
            size_t close = start + 1;
            while (close < text.size() && text[close] != '"') {
                close += text[close] == '\\' ? 2 : 1;
            }
            return close < text.size() ? close + 1 : std::string::npos;
        }
        size_t end = text.find_first_of(",]} \n", start);
        return end == start ? std::string::npos : end;
    }

    std::string Nesting(char open, char close, uint32_t depth, std::string_view inside) {
        return std::string(depth, open) + std::string(inside) + std::string(depth, close);
    }

    void MutateOnce(std::string& text) {
        switch (Below(9)) {
        case 0:
        case 1: { // a value of another type or out of range
            size_t start = ValueAfter(text, At(text));
            size_t end = SimpleEnd(text, start);
            if (end != std::string::npos) {
                text.replace(start, end - start, kValues[Below(std::size(kValues))]);
            }
            break;
        }
        case 2: { // a key renamed
            size_t quote = text.find("\":", At(text));
            size_t open = quote == std::string::npos ? quote : text.rfind('"', quote - 1);
            if (open != std::string::npos) {
                text.replace(open + 1, quote - open - 1, kKeys[Below(std::size(kKeys))]);
            }
            break;
        }
        case 3: { // a list or object nested deeply in place of a value
            size_t start = ValueAfter(text, At(text));
            size_t end = SimpleEnd(text, start);
            if (end != std::string::npos) {
                uint32_t depth = Below(2) ? 1 + Below(300) : 1000 + Below(100000);
                text.replace(start, end - start,
                             Below(2) ? Nesting('[', ']', depth, "")
                                      : Nesting('[', ']', depth, "{\"name\": 1}"));
            }
            break;
        }
        case 4: { // a deep chain of children
            size_t children = text.find("\"children\": [", At(text));
            if (children != std::string::npos) {
                uint32_t depth = 1 + Below(Below(2) ? 100 : 40000);
                std::string chain;
                for (uint32_t i = 0; i < depth; ++i) {
                    chain += "{\"name\": \"D\", \"children\": [";
                }
                chain += "{}";
                for (uint32_t i = 0; i < depth; ++i) {
                    chain += "]}";
                }
                text.insert(children + 13, chain + ",");
            }
            break;
        }
        case 5: { // a span cut out
            size_t start = At(text);
            text.erase(start, 1 + Below(64));
            break;
        }
        case 6: { // a span repeated
            size_t start = At(text);
            size_t length =
                std::min<size_t>(1 + Below(200), text.size() - std::min(start, text.size()));
            text.insert(start, text.substr(start, length));
            break;
        }
        case 7: { // a byte changed
            if (!text.empty()) {
                text[At(text) % text.size()] = static_cast<char>(Below(256));
            }
            break;
        }
        default: { // a value or structure inserted
            static constexpr std::string_view kInserts[] = {",",
                                                            "[",
                                                            "]",
                                                            "{",
                                                            "}",
                                                            ":",
                                                            "\"",
                                                            ",{\"name\": \"X\"}",
                                                            ",\"extra\": 1",
                                                            "\"overrides\": {\"Nope\": {}},",
                                                            "\"components\": 5,",
                                                            "\"template\": 7,"};
            text.insert(At(text), kInserts[Below(std::size(kInserts))]);
            break;
        }
        }
    }

    std::mt19937 rng_;
};

} // namespace cd::fuzz
