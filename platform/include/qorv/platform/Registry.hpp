#pragma once

// A read-only registry: keys under two roots holding typed values, read from one store file.
// Result codes, value types and access bits keep the numbers of the Windows registry, so that
// the lookups built on top keep their meaning and their error texts.
//
// The store file lists keys and values in the registry's export form (UTF-8 text):
//
//     ; comment
//     [HKEY_LOCAL_MACHINE\SOFTWARE\Vendor\Product]
//     "Name"="text"                       string (type 1), stored as UTF-16 with its final zero
//     "Count"=dword:0000002a              32-bit number (type 4)
//     "Raw"=hex(2):41,00,00,00            bytes of any type N given in hexadecimal
//     "Blob"=hex:01,02,03                 binary (type 3)
//     @="default value"
//
// A byte list may go on over further lines, each line but the last ending in a backslash.
// Key and value names are matched without regard to ASCII case. A missing store file is an
// empty registry.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/system/error_code.hpp>

namespace qorv::platform::registry {

enum class Root { LocalMachine, CurrentUser };

namespace result {
constexpr long kSuccess = 0;
constexpr long kNotFound = 2;
constexpr long kAccessDenied = 5;
constexpr long kInvalidData = 13;
constexpr long kInsufficientBuffer = 122;
constexpr long kMoreData = 234;
constexpr long kCorruptStore = 1009;
}  // namespace result

namespace type {
constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kString = 1;
constexpr std::uint32_t kExpandString = 2;
constexpr std::uint32_t kBinary = 3;
constexpr std::uint32_t kDword = 4;
}  // namespace type

namespace access {
constexpr std::uint32_t kRead = 0x20019;
constexpr std::uint32_t kView64 = 0x0100;
constexpr std::uint32_t kView32 = 0x0200;
}  // namespace access

// Where the library's registry lives unless setStorePath chose another file.
constexpr const char* kDefaultStorePath = "/etc/qorv/registry.reg";

// Category of the result codes above (messages for the registry, not errno texts).
const boost::system::error_category& category();

std::string storePath();
// Points the registry at another store file (tests); an empty path restores the default.
void setStorePath(const std::string& path);

struct Value {
    std::uint32_t type = type::kNone;
    std::vector<unsigned char> data;
};

// An opened key: the values the key held when it was opened.
class Key {
  public:
    // Like RegQueryValueEx: sets *type (when given) and *size to the value's type and byte
    // count; with `data` copies the bytes when *size is large enough, else gives kMoreData.
    // kNotFound for a missing value.
    long queryValue(const std::string& name, std::uint32_t* type, unsigned char* data,
                    std::uint32_t* size) const;

    // Values by lower-cased name.
    std::map<std::string, Value> values;
};

// Opens `subKey` (backslash-separated) under `root` for the access bits given. kNotFound for a
// missing key or store, kAccessDenied for write access or an unreadable store, kCorruptStore
// for a store that does not parse.
long openKey(Root root, const std::string& subKey, std::uint32_t accessMask, Key& key);

}  // namespace qorv::platform::registry
