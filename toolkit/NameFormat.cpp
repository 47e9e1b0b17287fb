/*
 * Expands a pattern in one pass from left to right, drawing numbers from a list whose end is
 * checked before each read.
 */
#include "toolkit/NameFormat.h"

#include <string_view>

namespace name_format {

std::string format(const char* pattern, std::initializer_list<int> numbers) {
    if (!pattern) return std::string();
    const std::string_view text(pattern);
    std::string out;
    out.reserve(text.size() + 8);
    auto next = numbers.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '%' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const char conv = text[i + 1];
        if (conv == '%') {
            out += '%';
            ++i;
        } else if (conv == 'd' || conv == 'i') {
            if (next != numbers.end()) out += std::to_string(*next++);
            ++i;
        } else {
            // Only the '%' is copied and `i` stays put, so the next character goes through the
            // loop as usual: "%05d" comes out unchanged and takes no number.
            out += c;
        }
    }
    return out;
}

}  // namespace name_format
