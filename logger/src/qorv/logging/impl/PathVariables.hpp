#pragma once

#include <cstddef>
#include <string>

namespace qorv::logging::impl {

// Replacements allowed in one path; a value that brings back the variable it replaced (an
// environment variable naming itself) would otherwise expand without end.
constexpr std::size_t kMaxPathVariableReplacements = 100;

// Expands "${exe.home}", "${user.home}", "${user.data.home}", "${halcor.sys.data.home}",
// "${pid}", "${xpid}" and "${env:NAME}" in a UTF-8 path text. After each replacement the search
// starts again from the beginning, so values may hold variables themselves. Unknown tokens stay;
// a "$" not followed by "{" ends the expansion. Raises when the replacements exceed the bound.
std::string expandPathVariables(const std::string& text);

}  // namespace qorv::logging::impl
