#include "platform/CProfileFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Any bytes as a settings file: parsing, lookups and writes must neither
// crash nor read outside the text, what is written must read back, and a
// written document must parse to itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CProfileFile doc;
    doc.Parse(text);
    const std::string once = doc.GetText();
    doc.Parse(once);
    if (doc.GetText() != once)
        __builtin_trap();

    // Names and a value taken from the input itself, so they meet real lines.
    const size_t a = size / 3;
    const size_t b = 2 * size / 3;
    const std::string_view section = text.substr(0, a < 12 ? a : 12);
    const std::string_view key = text.substr(a, b - a < 12 ? b - a : 12);
    const std::string_view value = text.substr(b, 40);
    doc.GetString(section, key, "default");
    doc.GetInt(section, key, 7);
    ParseProfileInt(text);
    if (doc.SetString(section, key, value)) {
        std::string written;
        if (!doc.FindValue(section, key, written))
            __builtin_trap();
        doc.Parse(doc.GetText());
        std::string reread;
        if (!doc.FindValue(section, key, reread) || reread != written)
            __builtin_trap();
    }
    return 0;
}
