#pragma once

#include <string>

#include <boost/optional.hpp>

#include "qorv/logging/Level.hpp"

namespace qorv::logging::impl {

// Level names of the configuration: exactly "TRACE" ... "FATAL", case-sensitive, untrimmed.
// Also a Boost.PropertyTree translator, so that ptree::get raises its own bad-data error
// ("conversion of data to type ... failed") for any other text.
struct LevelTranslator {
    using internal_type = std::string;
    using external_type = Level::type;

    boost::optional<Level::type> get_value(const std::string& text) const;

    // The throwing form, used for `level` attributes.
    static Level::type parse(const std::string& text);
};

// "TRACE" ... "FATAL" for valid ordinals, nullptr otherwise.
const char* levelName(Level::type level);

}  // namespace qorv::logging::impl
