#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/Json.h"
#include "platform/runtime/ValueType.h"

namespace cd {

// Reads one data file of ours (a material, a mesh, a road graph...) with the checked
// converters of detail::JsonTo*: nothing throws, and the first failure becomes the file's
// error, prefixed with `source` (the file's name, or empty when the caller names it) and the
// part being read ("colors._Color: expected a number, got \"red\"").
class JsonFileContext final : public LoadContext {
public:
    explicit JsonFileContext(std::string source) : source_(std::move(source)) {}

    // Parses `text`, which must hold one JSON object, with the game's bounds (nesting depth,
    // number range); false on failure.
    bool ParseObject(std::string_view text, Json& out) {
        std::string problem;
        if (!ParseJson(text, out, problem)) {
            Fail("not a JSON object (" + problem + ")");
            return false;
        }
        if (!out.is_object()) {
            Fail("not a JSON object");
            return false;
        }
        return true;
    }
    void Fail(std::string message) override {
        if (!failed_) {
            failed_ = true;
            std::string where;
            for (const std::string& field : fields_) {
                where += (where.empty() ? "" : ".") + field;
            }
            if (!where.empty()) {
                message = where + ": " + message;
            }
            error_ = source_.empty() ? std::move(message) : source_ + ": " + message;
        }
    }
    void EnterField(std::string_view name) override { fields_.emplace_back(name); }
    void LeaveField() override {
        if (!fields_.empty()) {
            fields_.pop_back();
        }
    }
    void DeferReference(std::string, std::function<bool(GameObject*, std::string&)>) override {
        Fail("this file holds no object paths");
    }

    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }

private:
    std::string source_;
    std::vector<std::string> fields_;
    std::string error_;
    bool failed_ = false;
};

// Marks the part of a file being read for the messages of its failures, while it lives.
class JsonField {
public:
    JsonField(LoadContext& ctx, std::string_view name) : ctx_(ctx) { ctx_.EnterField(name); }
    ~JsonField() { ctx_.LeaveField(); }
    JsonField(const JsonField&) = delete;
    JsonField& operator=(const JsonField&) = delete;

private:
    LoadContext& ctx_;
};

} // namespace cd
