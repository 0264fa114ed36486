/*
 * Rewrites a path by replacing one variable token at a time until none is left that can be
 * resolved. Fixed variables are tried first, then the environment form. The scan restarts after
 * each replacement so that values can contain tokens, and a counter stops values that keep
 * producing new ones.
 */
#include "qorv/logging/impl/PathVariables.hpp"

#include <cstdio>
#include <stdexcept>

#include <boost/optional.hpp>

#include "qorv/diag/Raise.hpp"
#include "qorv/sys/Environment.hpp"
#include "qorv/sys/Folders.hpp"
#include "qorv/sys/Process.hpp"

namespace qorv::logging::impl {

namespace {

constexpr const char* kEnvPrefix = "${env:";
// Must equal the length of kEnvPrefix, since it is used both to compare the prefix and to cut out
// the name.
constexpr std::size_t kEnvPrefixLength = 6;
// "${env:" + at least one character + "}"
constexpr std::size_t kMinEnvTokenLength = 8;

std::string hex(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x", value);
    return buffer;
}

// The value of a table variable, none for a token that is not in the table.
boost::optional<std::string> tableValue(const std::string& token) {
    if (token == "${exe.home}") {
        return sys::executablePath().parent_path().string();
    }
    if (token == "${user.home}") {
        return sys::userHome().string();
    }
    if (token == "${user.data.home}") {
        return sys::userDataHome().string();
    }
    if (token == "${halcor.sys.data.home}") {
        return sys::systemDataHome(true).string();
    }
    if (token == "${pid}") {
        return std::to_string(sys::currentProcessId());
    }
    if (token == "${xpid}") {
        return hex(sys::currentProcessId());
    }
    return boost::none;
}

}  // namespace

std::string expandPathVariables(const std::string& text) {
    std::string path = text;
    std::size_t replacements = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t dollar = path.find('$', from);
        if (dollar == std::string::npos || dollar + 1 >= path.size() || path[dollar + 1] != '{') {
            return path;
        }
        // Braces do not nest. In "${env:${pid}}" the token ends at the first "}", and the name
        // looked up is "${pid".
        const std::size_t close = path.find('}', dollar + 1);
        if (close == std::string::npos) {
            return path;
        }
        const std::string token = path.substr(dollar, close - dollar + 1);
        boost::optional<std::string> value = tableValue(token);
        if (!value && token.size() >= kMinEnvTokenLength &&
            token.compare(0, kEnvPrefixLength, kEnvPrefix) == 0) {
            // "${env:TMP}" has 10 characters; minus the prefix of 6 and the closing brace, 3
            // remain: "TMP".
            const std::string name =
                token.substr(kEnvPrefixLength, token.size() - kEnvPrefixLength - 1);
            // An unset variable becomes empty text, so its token disappears, whereas an unknown
            // token stays in the path.
            value = sys::utf8::getenvvar(name).value_or(std::string());
        }
        if (!value) {
            // Moves past this "$"; otherwise the next search would find the same token forever.
            from = dollar + 1;
            continue;
        }
        // The hundredth replacement is still made, the next one raises.
        if (++replacements > kMaxPathVariableReplacements) {
            QORV_RAISE_LOCATED(std::runtime_error("Path variables do not resolve: more than " +
                                                  std::to_string(kMaxPathVariableReplacements) +
                                                  " replacements in '" + text + "'"));
        }
        path.replace(dollar, token.size(), *value);
        from = 0;
    }
}

}  // namespace qorv::logging::impl
