#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cd {

// The device's share sheet. The title and the link travel as one text, the title, a line feed,
// then the link, as share sheets expect. Every text shared is recorded (each launch starts with
// none) so headless runs and tests can see it, and handed to the backend's sheet: the desktop
// puts it on the clipboard and shows a short notice.
class NativeShare {
public:
    static void Share(const std::string& title, const std::string& link);
    static std::string JoinedText(const std::string& title, const std::string& link);

    static const std::vector<std::string>& sharedTexts();
    static std::string lastSharedText();

    static void SetShareSheet(std::function<void(const std::string& text)> sheet);
};

} // namespace cd
