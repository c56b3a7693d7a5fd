#include "platform/runtime/Json.h"

namespace cd {
namespace {

struct TooDeep {};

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
    // The parser itself keeps its own stack; stopping at the limit keeps a file of a million
    // brackets from becoming a million nested values.
    Json::parser_callback_t limit = [](int depth, Json::parse_event_t event, Json&) {
        if ((event == Json::parse_event_t::object_start ||
             event == Json::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth) {
            throw TooDeep{};
        }
        return true;
    };
    try {
        out = Json::parse(text.begin(), text.end(), limit);
        return true;
    } catch (const TooDeep&) {
        error = "lists and objects nested more than " + std::to_string(kMaxJsonDepth) + " deep";
    } catch (const Json::out_of_range& e) {
        error = std::string("a number too large: ") + e.what();
    } catch (const std::exception& e) {
        error = e.what();
    }
    out = nullptr;
    return false;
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
