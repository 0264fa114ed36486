/*
 * Converts UTF-16 to the locale's code set and to a named one, and checks the bytes for characters
 * that fit and those that do not.
 */
#include "qorv/platform/NativeCodeset.hpp"

#include <gtest/gtest.h>

#include <clocale>

namespace {

using namespace qorv::platform;

std::string toNative(const std::u16string& text) {
    std::string out;
    EXPECT_TRUE(utf16ToNative(text.data(), text.data() + text.size(), out));
    return out;
}

TEST(NativeCodeset, PlainCLocaleCountsAsUtf8) {
    // The locale is process-wide and decides what utf16ToNative writes, so it is set first.
    std::setlocale(LC_CTYPE, "C");
    EXPECT_TRUE(nativeCodesetIsUtf8());
    EXPECT_EQ(toNative(u"plain"), "plain");
    EXPECT_EQ(toNative(u"\u00e9\u20ac\U0001F600"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // An unpaired surrogate cannot be written as UTF-8 and comes out as U+FFFD.
    EXPECT_EQ(toNative(std::u16string{u'a', char16_t(0xD800), u'b'}),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(toNative(u""), "");
}

TEST(NativeCodeset, OtherCodeSetsReplaceWhatTheyCannotRepresent) {
    // In Latin-1, U+00E9 is the byte E9; the euro sign and the lone low surrogate each become one
    // question mark.
    const std::u16string text{u'a', u'\u00e9', u'\u20ac', char16_t(0xDC00), u'z'};
    std::string out;
    ASSERT_TRUE(utf16ToCodeset(text.data(), text.data() + text.size(), "ISO-8859-1", out));
    EXPECT_EQ(out, "a\xE9??z");
    EXPECT_FALSE(utf16ToCodeset(text.data(), text.data() + text.size(), "NO-SUCH-CODESET", out));
}

}  // namespace
