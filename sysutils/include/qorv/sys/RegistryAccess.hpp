#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <boost/system/error_code.hpp>

#include "qorv/platform/Registry.hpp"

namespace qorv::sys::winapi::registry_access {

using RootKey = platform::registry::Root;

// Read access in the 32-bit view.
constexpr std::uint32_t kReadAccess32 =
    platform::registry::access::kRead | platform::registry::access::kView32;

// The string value `valueName` of `subKey` (backslash-separated) under `root`, as UTF-8.
// Nothing when the key or the value is missing (error cleared). Other failures: with `error`,
// it is set (registry category) and nothing is returned; without, a located
// boost::system::system_error is raised ("Unexpected registry type 'N', expected REG_SZ or
// REG_EXPAND_SZ", "Registry character length (N) exceeds security threshold of 64kB",
// "Registry query error", "Registry access error"). Expandable strings are not expanded; the
// text ends at its first zero character.
std::optional<std::string> get_wstring_value(RootKey root, const std::string& subKey,
                                             const std::string& valueName,
                                             boost::system::error_code* error = nullptr);

std::optional<std::string> do_get_wstring_value(RootKey root, std::uint32_t accessMask,
                                                const std::string& subKey,
                                                const std::string& valueName,
                                                boost::system::error_code* error = nullptr);

}  // namespace qorv::sys::winapi::registry_access
