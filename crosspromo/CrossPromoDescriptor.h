#pragma once

#include <memory>
#include <string>
#include <vector>

namespace cd {

// One promoted app of the catalogue's descriptor; its texts are set only by the reader.
class AppItem {
public:
    const std::string& AppTitle() const { return AppTitle_; }
    const std::string& IconUrl() const { return IconUrl_; }
    const std::string& Id() const { return Id_; }
    void Print() const;

private:
    friend std::shared_ptr<struct CrossPromoDescriptor>
    ReadCrossPromoDescriptor(const std::string&, const std::string&);
    std::string AppTitle_;
    std::string IconUrl_;
    std::string Id_;
};

// The catalogue's descriptor as parsed; `AppsCount` equals the number of `Items`.
struct CrossPromoDescriptor {
    // More apps than a window could ever rotate through is a broken descriptor, not a catalogue.
    static constexpr int kMaxApps = 1000;

    int AppsCount = 0;
    int Version = 0;
    std::vector<AppItem> Items;
    void Print() const;
};

// Reads the descriptor's JSON text with the platform's list key ("AppsList-Android"); null for
// text that is not a JSON object, a list that is no list (or longer than kMaxApps), or an app
// that is no object or has a text field of another type.
std::shared_ptr<CrossPromoDescriptor> ReadCrossPromoDescriptor(const std::string& json,
                                                               const std::string& listKey);

} // namespace cd
