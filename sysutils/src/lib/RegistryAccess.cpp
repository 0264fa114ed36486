/*
 * Reads one registry string in two queries, first its type and size, then its bytes, and returns
 * it as UTF-8. Type and length are checked between the two, so no buffer is allocated for a value
 * that will be refused. Failures go through one helper that either fills the caller's error or
 * raises, while a missing key or value takes a separate path that leaves no error.
 */
#include "qorv/sys/RegistryAccess.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

#include <utf8.h>
#include <boost/system/system_error.hpp>

#include "qorv/diag/Raise.hpp"

namespace qorv::sys::winapi::registry_access {
namespace {

namespace registry = platform::registry;
namespace result = platform::registry::result;

// Longest string value read, in UTF-16 characters.
constexpr std::size_t kMaxCharacters = 65536;

// Sets the caller's error, or raises it when the caller gave none.
std::optional<std::string> fail(long code, const std::string& text,
                                boost::system::error_code* error) {
    const boost::system::error_code failure(static_cast<int>(code), registry::category());
    if (error != nullptr) {
        *error = failure;
        return std::nullopt;
    }
    QORV_RAISE_LOCATED(boost::system::system_error(failure, text));
}

std::optional<std::string> notFound(boost::system::error_code* error) {
    // A code left over from an earlier call would look like a failure; systemDataHome, for one,
    // withholds its default when the error is set.
    if (error != nullptr) {
        error->clear();
    }
    return std::nullopt;
}

// The value's characters up to the first zero one, as UTF-8; false for unpaired surrogates.
bool toUtf8(const std::vector<char16_t>& characters, std::string& text) {
    const auto end = std::find(characters.begin(), characters.end(), u'\0');
    try {
        ::utf8::utf16to8(characters.begin(), end, std::back_inserter(text));
    } catch (const ::utf8::exception&) {
        // The text may already hold the part converted before the bad character, so the caller
        // must drop it.
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> get_wstring_value(RootKey root, const std::string& subKey,
                                             const std::string& valueName,
                                             boost::system::error_code* error) {
    return do_get_wstring_value(root, kReadAccess32, subKey, valueName, error);
}

std::optional<std::string> do_get_wstring_value(RootKey root, std::uint32_t accessMask,
                                                const std::string& subKey,
                                                const std::string& valueName,
                                                boost::system::error_code* error) {
    registry::Key key;
    long status = registry::openKey(root, subKey, accessMask, key);
    std::uint32_t valueType = registry::type::kNone;
    std::uint32_t byteSize = 0;
    if (status == result::kSuccess) {
        // With no data buffer this asks for type and size alone, so a status about too little room
        // counts as success.
        status = key.queryValue(valueName, &valueType, nullptr, &byteSize);
        if (status == result::kMoreData || status == result::kInsufficientBuffer) {
            status = result::kSuccess;
        }
    }
    // One status carries the result of both the opening and the first query, so a missing key and
    // a missing value end alike.
    if (status == result::kNotFound) {
        return notFound(error);
    }
    if (status != result::kSuccess) {
        return fail(status, "Registry access error", error);
    }
    if (valueType != registry::type::kString && valueType != registry::type::kExpandString) {
        return fail(result::kInvalidData,
                    "Unexpected registry type '" + std::to_string(valueType) +
                        "', expected REG_SZ or REG_EXPAND_SZ",
                    error);
    }
    // The division drops an odd last byte: 131073 bytes count as 65536 characters and pass, 131074
    // count as 65537 and fail.
    const std::size_t length = byteSize / sizeof(char16_t);
    if (length > kMaxCharacters) {
        return fail(result::kInvalidData,
                    "Registry character length (" + std::to_string(length) +
                        ") exceeds security threshold of 64kB",
                    error);
    }
    // One zero character more than the value holds, so that every value ends with one.
    std::vector<char16_t> characters(length + 1, u'\0');
    // The extra character also leaves room for an odd last byte: a 5-byte value has length 2 and
    // gets a 6-byte buffer.
    std::vector<unsigned char> bytes(characters.size() * sizeof(char16_t), 0);
    auto room = static_cast<std::uint32_t>(bytes.size());
    status = key.queryValue(valueName, nullptr, bytes.data(), &room);
    // Too little room is let through here as well; the buffer is then decoded up to the length
    // measured first.
    if (status != result::kSuccess && status != result::kInsufficientBuffer) {
        return fail(status, "Registry query error", error);
    }
    for (std::size_t i = 0; i < length; ++i) {
        // The low byte comes first: 2f 00 gives '/', and 00 d8 gives the surrogate 0xD800.
        characters[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    std::string text;
    if (!toUtf8(characters, text)) {
        return fail(result::kInvalidData, "Registry query error", error);
    }
    if (error != nullptr) {
        error->clear();
    }
    return text;
}

}  // namespace qorv::sys::winapi::registry_access
