#include "platform/runtime/Json.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace cd {
namespace {

// The nesting depth of lists and objects in `j`, without recursion.
int DepthOf(const Json& root) {
    int deepest = 0;
    std::vector<std::pair<const Json*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        auto [j, depth] = pending.back();
        pending.pop_back();
        if (!j->is_structured()) {
            continue;
        }
        deepest = std::max(deepest, depth + 1);
        for (const Json& child : *j) {
            if (child.is_structured()) {
                pending.emplace_back(&child, depth + 1);
            }
        }
    }
    return deepest;
}

// A cut may split a multi-byte character; the replacement handler keeps dump() from throwing.
std::string Quoted(const std::string& s, size_t budget) {
    return Json(s.substr(0, budget)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Excerpt(const Json& j, std::string& out, size_t budget, int depth) {
    if (out.size() >= budget) {
        return;
    }
    if (j.is_array() || j.is_object()) {
        const bool array = j.is_array();
        out += array ? '[' : '{';
        if (depth >= 2 && !j.empty()) {
            out += "...";
        } else {
            bool first = true;
            for (auto it = j.begin(); it != j.end() && out.size() < budget; ++it) {
                out += first ? "" : ",";
                first = false;
                if (!array) {
                    out += Quoted(it.key(), budget) + ":";
                }
                Excerpt(it.value(), out, budget, depth + 1);
            }
        }
        out += array ? ']' : '}';
        return;
    }
    if (j.is_string()) {
        out += Quoted(j.get_ref<const std::string&>(), budget);
        return;
    }
    out += j.dump();
}

} // namespace

bool ParseJson(std::string_view text, Json& out, std::string& error) {
    // The parser and the value's destructor keep stacks of their own, so any depth parses;
    // the depth is checked after, without recursion, before anything walks the value.
    try {
        out = Json::parse(text.begin(), text.end());
    } catch (const Json::out_of_range& e) {
        error = std::string("a number too large: ") + e.what();
        out = nullptr;
        return false;
    } catch (const std::exception& e) {
        // The parser quotes everything it read since the last value, which for a run of
        // thousands of brackets is the whole run: the message keeps its head.
        constexpr size_t kLongest = 300;
        error = e.what();
        if (error.size() > kLongest) {
            error = error.substr(0, kLongest) + "...";
        }
        out = nullptr;
        return false;
    }
    if (DepthOf(out) > kJsonDepthLimit) {
        error = "lists and objects nested more than " + std::to_string(kJsonDepthLimit) + " deep";
        out = nullptr;
        return false;
    }
    return true;
}

std::string JsonExcerpt(const Json& j, size_t maxChars) {
    std::string out;
    Excerpt(j, out, maxChars, 0);
    if (out.size() > maxChars) {
        out.resize(maxChars);
        out += "...";
    }
    return out;
}

const Json* JsonMember(const Json& j, std::string_view key) {
    if (!j.is_object()) {
        return nullptr;
    }
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

} // namespace cd
