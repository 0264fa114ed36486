/*
 * Maps level names to ordinals and back through one table. The index in the table is the ordinal,
 * so its order has to match the Level enumeration.
 */
#include "qorv/logging/impl/LevelTranslator.hpp"

#include <array>

#include <boost/property_tree/ptree.hpp>

namespace qorv::logging::impl {

namespace {
constexpr std::array<const char*, Level::FATAL + 1> kLevelNames = {"TRACE", "DEBUG", "INFO",
                                                                   "WARN",  "ERROR", "FATAL"};
}  // namespace

boost::optional<Level::type> LevelTranslator::get_value(const std::string& text) const {
    for (std::size_t i = 0; i < kLevelNames.size(); ++i) {
        if (text == kLevelNames[i]) {
            return static_cast<Level::type>(i);
        }
    }
    return boost::none;
}

// Wraps the text in a tree without children, so that get_value raises the library's own error when
// the translator returns none.
Level::type LevelTranslator::parse(const std::string& text) {
    boost::property_tree::ptree tree(text);
    return tree.get_value<Level::type>(LevelTranslator());
}

const char* levelName(Level::type level) {
    // A negative ordinal becomes a large unsigned number, so one comparison covers both ends.
    const auto ordinal = static_cast<std::uint32_t>(level);
    return ordinal < kLevelNames.size() ? kLevelNames[ordinal] : nullptr;
}

}  // namespace qorv::logging::impl
