// The publisher's records read by field name: the session, the promotion list and one promotion.
#include <cstddef>
#include <cstdint>
#include <string>

#include "crosspromo/QvRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    cd::Json json;
    std::string error;
    if (!cd::QvJson::ParseObject(text, json, error)) {
        return 0;
    }
    cd::QvSessionSettings session;
    cd::CrossPromoSet set;
    cd::CrossPromoItem item;
    (void)cd::FromJson(json, session, error);
    (void)cd::FromJson(json, set, error);
    (void)cd::FromJson(json, item, error);
    return 0;
}
