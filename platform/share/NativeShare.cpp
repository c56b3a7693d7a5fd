/*
 * Holds the shared texts and the sheet callback in function-local statics; Share records the text
 * first, then calls the callback, so a sheet that reads lastSharedText sees the text it was given.
 */
#include "platform/share/NativeShare.h"

#include "platform/app/RuntimeWatch.h"
#include "platform/runtime/Log.h"

namespace cd {
namespace {

std::function<void(const std::string&)>& shareSheet() {
    static std::function<void(const std::string&)> sheet;
    return sheet;
}

std::vector<std::string>& shared() {
    static std::vector<std::string> texts;
    static RuntimeWatch watch;
    // Checked on each access, so readers as well as Share drop the old texts.
    if (watch.CheckNewRuntime()) {
        texts.clear();
    }
    return texts;
}

} // namespace

std::string NativeShare::JoinedText(const std::string& title, const std::string& link) {
    return title + "\n" + link;
}

void NativeShare::Share(const std::string& title, const std::string& link) {
    std::string text = JoinedText(title, link);
    shared().push_back(text);
    Log::Info("NativeShare: share " + link);
    // Calling an empty std::function would throw.
    if (shareSheet()) {
        shareSheet()(text);
    }
}

// The reference is to the live list, which later shares change.
const std::vector<std::string>& NativeShare::sharedTexts() {
    return shared();
}

std::string NativeShare::lastSharedText() {
    const auto& texts = shared();
    return texts.empty() ? std::string() : texts.back();
}

void NativeShare::SetShareSheet(std::function<void(const std::string& text)> sheet) {
    shareSheet() = std::move(sheet);
}

} // namespace cd
