#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include <boost/optional.hpp>
#include <boost/property_tree/ptree.hpp>

#include "qorv/logging/LogEvent.hpp"

namespace qorv::logging::impl {

// Console text attributes of the colour model: foreground bits 0x000F (blue 1, green 2, red 4,
// intensity 8), background bits 0x00F0, underscore 0x8000. A level's pair turns on `orValue`
// after keeping only `andMask` of the attributes; an AND mask of 0xFFFF leaves lines as they are.
struct AttributePair {
    std::uint16_t orValue = 0;
    std::uint16_t andMask = 0xFFFF;
    bool operator==(const AttributePair& other) const {
        return orValue == other.orValue && andMask == other.andMask;
    }
};

// Per-level colours of a "qorv.logging.MultiColorLayout". Terminals get them as ANSI escape
// sequences; anything that is not a terminal gets the text unchanged.
class ConsoleColorFormatter {
  public:
    // Builds the six pairs from the <layout> element's <rule> children; raises on bad rules.
    explicit ConsoleColorFormatter(const boost::property_tree::ptree& layout);

    const std::array<AttributePair, 6>& pairs() const { return pairs_; }

    // Calls `writePlain` to write the line, surrounded by the level's colour when `stream` is a
    // terminal. The line feed is written after the colour reset, so no colour reaches the next
    // line.
    void write(const LogEvent& event, std::FILE* stream,
               const std::function<void(const char*, std::size_t)>& writePlain) const;

    // The escape sequence that sets a pair's attributes ("" when it changes nothing).
    static std::string ansiSequence(const AttributePair& pair);

  private:
    std::array<AttributePair, 6> pairs_;
};

// The formatter of a sink element's first <layout> child; none when there is no layout.
boost::optional<ConsoleColorFormatter> read_formatter(const boost::property_tree::ptree& sink);

}  // namespace qorv::logging::impl
