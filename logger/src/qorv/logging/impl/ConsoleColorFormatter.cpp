/*
 * Turns the colour rules of a layout element into one AND/OR mask pair per level and writes lines
 * with the matching ANSI sequence. The constructor first collects the rules, with markers for
 * "default" and "none", then replaces the defaults by built-in colours and lets toPair() encode
 * the result. Later write() picks the pair by level, ansiSequence() decodes it, and the caller's
 * function receives the pieces in order. The pairs are not changed after construction. In them,
 * cleared AND bits say that a colour is set and the OR bits say which one.
 */
#include "qorv/logging/impl/ConsoleColorFormatter.hpp"

#include <stdexcept>

#include "qorv/diag/Raise.hpp"
#include "qorv/logging/impl/LevelTranslator.hpp"
#include "qorv/platform/Console.hpp"

namespace qorv::logging::impl {

namespace {

using boost::property_tree::ptree;

// The two markers lie outside the low four bits, so they cannot collide with a colour from 0x00 to
// 0x0F. "Default" is replaced before encoding, while the bit for "none" survives until toPair()
// tests it.
constexpr std::uint8_t kDefaultColor = 0x40;
constexpr std::uint8_t kNoColor = 0x80;
constexpr std::uint8_t kBright = 0x08;
constexpr std::uint16_t kUnderscore = 0x8000;
constexpr const char* kResetSequence = "\x1b[0m";

struct BuiltInColors {
    std::uint8_t foreground;
    std::uint8_t background;
};
// Indexed by the level's numeric value, as is pairs_, so the order of the rows matters.
constexpr std::array<BuiltInColors, 6> kBuiltIn = {{{0x02, kNoColor},
                                                    {0x05, kNoColor},
                                                    {0x03, kNoColor},
                                                    {0x06, kNoColor},
                                                    {0x04, kNoColor},
                                                    {0x0C, kNoColor}}};

// The code of a colour name, or false for an unknown name.
bool colorCode(const std::string& name, std::uint8_t& code) {
    // Names are compared exactly, so "Red" is unknown although "red" is found.
    static const std::array<std::pair<const char*, std::uint8_t>, 10> kColors = {
        {{"black", 0x00},
         {"blue", 0x01},
         {"green", 0x02},
         {"cyan", 0x03},
         {"red", 0x04},
         {"magenta", 0x05},
         {"yellow", 0x06},
         {"white", 0x07},
         {"default", kDefaultColor},
         {"none", kNoColor}}};
    for (const auto& [colorName, colorValue] : kColors) {
        if (name == colorName) {
            code = colorValue;
            return true;
        }
    }
    return false;
}

[[noreturn]] void raiseRuleError(const std::string& attribute, const std::string& text) {
    QORV_RAISE_LOCATED(std::runtime_error("<rule> element with invalid " + attribute +
                                          " attribute: '" + text + "'"));
}

// One colour part (fg or bg) of a rule: the colour attribute, then its style attribute.
std::uint8_t readColor(const ptree& rule, const std::string& part, std::uint8_t builtIn) {
    const std::string colorAttribute = part + "-color";
    const std::string styleAttribute = part + "-style";
    // A missing colour attribute means the same as "default", so a rule may set only a style.
    std::uint8_t code = kDefaultColor;
    if (auto text = rule.get_optional<std::string>("<xmlattr>." + colorAttribute)) {
        if (!colorCode(*text, code)) {
            raiseRuleError(colorAttribute, *text);
        }
    }
    if (auto style = rule.get_optional<std::string>("<xmlattr>." + styleAttribute)) {
        const bool bright = *style == "bright";
        if (!bright && *style != "none") {
            raiseRuleError(styleAttribute, *style);
        }
        // A style on the default colour has to be applied to the built-in one now, since the
        // marker would lose it. Built-in 0x02 with "bright" gives 0x0A, and built-in 0x0C with
        // "none" gives 0x04. A built-in "none" becomes 0x88, which still counts as no colour.
        if (code == kDefaultColor) {
            code = bright ? (builtIn | kBright) : (builtIn & ~kBright);
        } else if (bright) {
            code |= kBright;
        }
    }
    return code;
}

// Encodes one level, touching only the bits of parts that are set. Foreground 0x0C, no background
// and underline give AND 0x7FF0 and OR 0x800C. A colour that is not bright leaves the intensity
// bit in the AND mask, so foreground 0x02 gives 0xFFF8 and 0x0002. With nothing set the mask stays
// 0xFFFF.
AttributePair toPair(std::uint8_t foreground, std::uint8_t background, bool underline) {
    AttributePair pair;
    if ((background & kNoColor) == 0) {
        pair.andMask = (background & kBright) == 0 ? 0xFF8F : 0xFF0F;
        pair.orValue |= static_cast<std::uint16_t>((background & 0x0F) << 4);
    }
    if ((foreground & kNoColor) == 0) {
        pair.andMask &= (foreground & kBright) == 0 ? 0xFFF8 : 0xFFF0;
        pair.orValue |= static_cast<std::uint16_t>(foreground & 0x0F);
    }
    if (underline) {
        pair.orValue |= kUnderscore;
        pair.andMask &= static_cast<std::uint16_t>(~kUnderscore);
    }
    return pair;
}

// Colour bits of the model are blue 1, green 2, red 4; ANSI numbers them red 1, green 2, blue 4.
int ansiColor(unsigned bits) {
    // Swaps the lowest and the third bit and keeps the middle one: yellow, 6 in the model, becomes
    // 3, and blue, 1, becomes 4.
    return ((bits & 1U) << 2) | (bits & 2U) | ((bits & 4U) >> 2);
}

}  // namespace

ConsoleColorFormatter::ConsoleColorFormatter(const ptree& layout) {
    struct LevelColors {
        std::uint8_t foreground = kDefaultColor;
        std::uint8_t background = kDefaultColor;
        bool underline = false;
        bool seen = false;
    };
    std::array<LevelColors, 6> levels;
    for (const auto& [name, rule] : layout) {
        if (name != "rule") {
            continue;
        }
        auto levelText = rule.get_optional<std::string>("<xmlattr>.level");
        if (!levelText) {
            QORV_RAISE_LOCATED(std::runtime_error("<rule> element with missing attribute 'level'"));
        }
        auto level = LevelTranslator().get_value(*levelText);
        if (!level) {
            raiseRuleError("level", *levelText);
        }
        LevelColors& colors = levels[*level];
        // Needed because a second rule would silently overwrite the first one for that level.
        if (colors.seen) {
            QORV_RAISE_LOCATED(std::runtime_error("<rule> element with duplicate level '" +
                                                  *levelText + "' found"));
        }
        colors.foreground = readColor(rule, "fg", kBuiltIn[*level].foreground);
        colors.background = readColor(rule, "bg", kBuiltIn[*level].background);
        const std::string textStyle = rule.get<std::string>("<xmlattr>.text-style", "none");
        if (textStyle != "none" && textStyle != "underline") {
            raiseRuleError("text-style", textStyle);
        }
        colors.underline = textStyle == "underline";
        colors.seen = true;
    }
    // A separate pass over all levels, so that those without a rule also get their built-in
    // colours.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelColors& colors = levels[i];
        const std::uint8_t foreground =
            colors.foreground == kDefaultColor ? kBuiltIn[i].foreground : colors.foreground;
        const std::uint8_t background =
            colors.background == kDefaultColor ? kBuiltIn[i].background : colors.background;
        pairs_[i] = toPair(foreground, background, colors.underline);
    }
}

std::string ConsoleColorFormatter::ansiSequence(const AttributePair& pair) {
    std::string codes;
    auto add = [&codes](int code) {
        codes += codes.empty() ? "" : ";";
        codes += std::to_string(code);
    };
    // The AND mask is tested and not the OR value, because black has an OR value of 0 and would
    // otherwise look like no colour. For AND 0x7FF0 and OR 0x800C the codes are 91 and 4, joined
    // as "91;4".
    if ((pair.andMask & 0x0007) == 0) {
        const bool bright = (pair.orValue & 0x0008) != 0;
        add((bright ? 90 : 30) + ansiColor(pair.orValue & 0x0007U));
    }
    if ((pair.andMask & 0x0070) == 0) {
        const bool bright = (pair.orValue & 0x0080) != 0;
        add((bright ? 100 : 40) + ansiColor((pair.orValue >> 4) & 0x0007U));
    }
    if ((pair.orValue & kUnderscore) != 0) {
        add(4);
    }
    return codes.empty() ? std::string() : "\x1b[" + codes + "m";
}

void ConsoleColorFormatter::write(
    const LogEvent& event, std::FILE* stream,
    const std::function<void(const char*, std::size_t)>& writePlain) const {
    // The unsigned cast turns a negative level into a large number, so one range check sends every
    // level outside the table to the plain path.
    const auto ordinal = static_cast<std::uint32_t>(event.level);
    std::string sequence;
    if (ordinal < pairs_.size() && pairs_[ordinal].andMask != 0xFFFF &&
        platform::isTerminal(fileno(stream))) {
        sequence = ansiSequence(pairs_[ordinal]);
    }
    if (sequence.empty()) {
        writePlain(event.line.data(), event.line.size());
        return;
    }
    const std::string& line = event.line;
    // Splits off a final line feed: "ab\n" has size 3 and body 2, so the last call writes one
    // byte. Without a line feed, that call gets a size of 0.
    const std::size_t body = !line.empty() && line.back() == '\n' ? line.size() - 1 : line.size();
    writePlain(sequence.data(), sequence.size());
    writePlain(line.data(), body);
    writePlain(kResetSequence, std::char_traits<char>::length(kResetSequence));
    writePlain(line.data() + body, line.size() - body);
}

boost::optional<ConsoleColorFormatter> read_formatter(const ptree& sink) {
    // No layout is valid and means uncoloured output, but a layout that is present must name the
    // one supported class.
    auto layout = sink.find("layout");
    if (layout == sink.not_found()) {
        return boost::none;
    }
    auto className = layout->second.get_optional<std::string>("<xmlattr>.class");
    if (!className) {
        QORV_RAISE_LOCATED(std::runtime_error("<layout> element with missing attribute 'class'"));
    }
    if (*className != "qorv.logging.MultiColorLayout") {
        QORV_RAISE_LOCATED(std::runtime_error("<layout> element with unknown class attribute: '" +
                                              *className + "'"));
    }
    return ConsoleColorFormatter(layout->second);
}

}  // namespace qorv::logging::impl
