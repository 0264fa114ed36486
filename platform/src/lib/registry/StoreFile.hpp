#pragma once

#include <map>
#include <string>

#include "qorv/platform/Registry.hpp"

namespace qorv::platform::registry::detail {

// Keys by lower-cased "ROOT\path" (root named HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER).
using Store = std::map<std::string, Key>;

// Parses the text of a store file; false when it does not follow the store syntax.
bool parseStore(const std::string& text, Store& store);

std::string lowerAscii(std::string text);

}  // namespace qorv::platform::registry::detail
