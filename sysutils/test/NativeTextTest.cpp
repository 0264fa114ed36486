/*
 * Checks the conversion of UTF-8 and UTF-16 text to the native encoding, for empty input, under
 * the "C" locale and for the code page numbers behind the options.
 */
#include "qorv/sys/NativeText.hpp"

#include <gtest/gtest.h>

#include <clocale>

namespace {

using namespace qorv::sys;
using Option = NativeEncodingOption;

TEST(NativeText, EmptyTextNeedsNoValidOption) {
    const char16_t* none = u"";
    // Option 7 is none of the named ones, so empty input has to return before the option matters.
    EXPECT_EQ(utf16_to_native(none, none, Option::type(7)), "");
    EXPECT_EQ(utf8_to_native("", Option::type(7)), "");
    EXPECT_EQ(utf8_to_native(nullptr, Option::ANSI), "");
}

TEST(NativeText, UnderTheCLocaleEveryOptionPassesUtf8Through) {
    // The locale is process-wide and is not restored afterwards.
    std::setlocale(LC_CTYPE, "C");
    const char* texts[] = {"/data/run 1/analysis.ovd", "/daten/\xC3\xA4pfel/\xE2\x82\xAC"};
    for (const auto option : {Option::ANSI, Option::OEM, Option::FILE_APIS}) {
        for (const char* text : texts) {
            EXPECT_EQ(utf8_to_native(text, option), text) << option;
        }
        // Three UTF-16 units, the last two a surrogate pair, become 2 + 4 UTF-8 bytes.
        const std::u16string wide = u"\u00e4\U0001F600";
        EXPECT_EQ(utf16_to_native(wide.data(), wide.data() + wide.size(), option),
                  "\xC3\xA4\xF0\x9F\x98\x80");
    }
}

TEST(NativeText, CodePageIdentifiers) {
    EXPECT_EQ(details::do_get_codepage(Option::ANSI), 0);
    EXPECT_EQ(details::do_get_codepage(Option::OEM), 1);
    EXPECT_EQ(details::do_get_codepage(Option::FILE_APIS), 0);
}

}  // namespace
