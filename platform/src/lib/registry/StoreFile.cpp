/*
 * Parses registry export text into a map from lower-cased key paths to their values. parseStore
 * walks the lines and remembers the key of the latest section; for a value line it reads the name,
 * then parseData picks the form by its prefix and fills in type and bytes. The first malformed
 * line ends the parse with false, and entries stored before it stay in the map.
 */
#include "StoreFile.hpp"

#include <cctype>
#include <sstream>

#include <utf8.h>

namespace qorv::platform::registry::detail {
namespace {

std::string trim(const std::string& text) {
    // Carriage returns are stripped too, so files with CRLF line ends parse the same, as getline
    // splits only at the line feed.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Long and short root names lead to one spelling, the one openKey searches for: "HKLM" gives
// "hkey_local_machine".
bool rootName(const std::string& name, std::string& canonical) {
    const std::string upper = [&] {
        std::string u = name;
        for (auto& c : u) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return u;
    }();
    if (upper == "HKEY_LOCAL_MACHINE" || upper == "HKLM") {
        canonical = "hkey_local_machine";
    } else if (upper == "HKEY_CURRENT_USER" || upper == "HKCU") {
        canonical = "hkey_current_user";
    } else {
        return false;
    }
    return true;
}

// Reads a quoted text with the escapes \\ and \" from text[pos] on; pos ends after the quote.
bool readQuoted(const std::string& text, std::size_t& pos, std::string& out) {
    if (pos >= text.size() || text[pos] != '"') {
        return false;
    }
    out.clear();
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c == '\\') {
            // A backslash before another character is refused, so a path value must double its
            // backslashes, as in "C:\\Temp".
            if (++pos >= text.size() || (text[pos] != '\\' && text[pos] != '"')) {
                return false;
            }
        }
        out += text[pos];
    }
    return false;
}

// Callers pass at most 8 as maxDigits, so the value fits in 32 bits.
bool hexNumber(const std::string& digits, std::size_t maxDigits, std::uint32_t& value) {
    if (digits.empty() || digits.size() > maxDigits) {
        return false;
    }
    value = 0;
    for (const char c : digits) {
        const auto u = static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
        if (!std::isxdigit(u)) {
            return false;
        }
        // For "2a" the value goes from 0 to 2, then to 2 * 16 + 10 = 42.
        value = value * 16 + static_cast<std::uint32_t>(std::isdigit(u) ? u - '0' : u - 'a' + 10);
    }
    return true;
}

bool hexBytes(const std::string& list, std::vector<unsigned char>& bytes) {
    bytes.clear();
    std::string item;
    std::istringstream items(list);
    // An empty item, as in "01,,02", fails in hexNumber, which needs at least one digit.
    while (std::getline(items, item, ',')) {
        std::uint32_t byte = 0;
        if (!hexNumber(trim(item), 2, byte)) {
            return false;
        }
        bytes.push_back(static_cast<unsigned char>(byte));
    }
    // getline yields no item after a final comma, so "01,02," passes the loop and has to be
    // refused here; an empty list is valid and gives no bytes.
    return list.empty() || list.back() != ',';
}

bool stringData(const std::string& utf8Text, std::vector<unsigned char>& bytes) {
    // Checked first because utf8to16 throws on malformed input.
    if (!utf8::is_valid(utf8Text.begin(), utf8Text.end())) {
        return false;
    }
    std::u16string units;
    utf8::utf8to16(utf8Text.begin(), utf8Text.end(), std::back_inserter(units));
    units.push_back(u'\0');
    bytes.clear();
    // Low byte first, with the final zero included: "A" becomes 41 00 00 00.
    for (const char16_t unit : units) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return true;
}

bool parseData(const std::string& data, Value& value) {
    std::size_t pos = 0;
    if (!data.empty() && data[0] == '"') {
        std::string text;
        value.type = type::kString;
        return readQuoted(data, pos, text) && trim(data.substr(pos)).empty() &&
               stringData(text, value.data);
    }
    // Only the prefix is matched on the lowered copy; lowering keeps the length, so offsets hold
    // for data as well.
    const std::string lower = lowerAscii(data);
    if (lower.rfind("dword:", 0) == 0) {
        std::uint32_t number = 0;
        if (!hexNumber(trim(data.substr(6)), 8, number)) {
            return false;
        }
        value.type = type::kDword;
        // Stored lowest byte first: dword:0000002a becomes 2A 00 00 00.
        value.data = {static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8),
                      static_cast<unsigned char>(number >> 16),
                      static_cast<unsigned char>(number >> 24)};
        return true;
    }
    if (lower.rfind("hex:", 0) == 0) {
        value.type = type::kBinary;
        return hexBytes(trim(data.substr(4)), value.data);
    }
    if (lower.rfind("hex(", 0) == 0) {
        // The type in the parentheses is itself hexadecimal, so hex(10) means type 16.
        const auto close = data.find("):");
        return close != std::string::npos && hexNumber(data.substr(4, close - 4), 8, value.type) &&
               hexBytes(trim(data.substr(close + 2)), value.data);
    }
    return false;
}

}  // namespace

std::string lowerAscii(std::string text) {
    for (auto& c : text) {
        // The cast matters: tolower is undefined for negative char values, which UTF-8 bytes can
        // be.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool parseStore(const std::string& text, Store& store) {
    std::istringstream lines(text);
    std::string raw;
    Key* current = nullptr;
    while (std::getline(lines, raw)) {
        std::string line = trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line[0] == '[') {
            if (line.back() != ']') {
                return false;
            }
            const std::string path = line.substr(1, line.size() - 2);
            const auto separator = path.find('\\');
            std::string root;
            if (!rootName(path.substr(0, separator), root)) {
                return false;
            }
            // The rest keeps its leading backslash, so "HKLM\Software" joins to
            // "hkey_local_machine\software".
            const std::string rest = separator == std::string::npos ? "" : path.substr(separator);
            // Creates the key even if no values follow; a repeated section adds to the key already
            // there.
            current = &store[root + lowerAscii(rest)];
            continue;
        }
        // A value line before the first section belongs to no key.
        if (current == nullptr) {
            return false;
        }
        std::string name;
        std::size_t pos = 0;
        // The default value keeps an empty name, so queryValue finds it under "".
        if (line[0] == '@') {
            pos = 1;
        } else if (!readQuoted(line, pos, name)) {
            return false;
        }
        const auto equals = line.find_first_not_of(" \t", pos);
        if (equals == std::string::npos || line[equals] != '=') {
            return false;
        }
        std::string data = trim(line.substr(equals + 1));
        // Byte lists may run over several lines, each but the last ending in a backslash.
        if (lowerAscii(data).rfind("hex", 0) == 0) {
            while (!data.empty() && data.back() == '\\') {
                data.pop_back();
                // A backslash on the last line of the file promises a continuation that never
                // comes, so the store is refused.
                if (!std::getline(lines, raw)) {
                    return false;
                }
                data += trim(raw);
            }
        }
        Value value;
        if (!parseData(data, value)) {
            return false;
        }
        // When a name occurs twice in a key, the later value replaces the earlier one.
        current->values[lowerAscii(name)] = std::move(value);
    }
    return true;
}

}  // namespace qorv::platform::registry::detail
