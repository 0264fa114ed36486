// The exact error texts of the system utilities, and the kind (located, traced or plain) in which
// each one is raised.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <utf8.h>
#include <boost/exception/get_error_info.hpp>
#include <boost/locale/encoding_errors.hpp>
#include <boost/system/system_error.hpp>

#include "RegistryFixture.hpp"
#include "qorv/diag/StackTrace.hpp"
#include "qorv/sys/Environment.hpp"
#include "qorv/sys/Folders.hpp"
#include "qorv/sys/IsoDateTime.hpp"
#include "qorv/sys/NativeText.hpp"
#include "qorv/sys/RegistryAccess.hpp"
#include "qorv/test/EnvironmentGuard.hpp"

namespace {

using namespace qorv::sys;

// Located means the error carries Boost's throw_function information but no stack trace; Plain
// means it lacks that information.
enum class Kind { Located, Plain };

struct Case {
    const char* label;
    std::function<void()> call;
    std::string text;  // what() begins with it (system errors append their code's message)
    Kind kind;
};

// Runs one case and checks the text and kind of what it raises. The type is not checked here;
// cases that care about it wrap their call in expectType.
void expectRaises(const Case& c) {
    try {
        c.call();
    } catch (const std::exception& e) {
        const std::string what = e.what();
        // A message shorter than the expected text gives a shorter substring and so a mismatch,
        // not an exception.
        EXPECT_EQ(what.substr(0, c.text.size()), c.text) << c.label;
        // The cast goes sideways from std::exception to boost::exception and gives null when the
        // error does not derive from both.
        const auto* info = dynamic_cast<const boost::exception*>(&e);
        if (c.kind == Kind::Located) {
            // Must stop here on null, because the next checks dereference it. This leaves the
            // function alone, so the remaining cases still run.
            ASSERT_NE(info, nullptr) << c.label;
            EXPECT_NE(boost::get_error_info<boost::throw_function>(*info), nullptr) << c.label;
            EXPECT_EQ(boost::get_error_info<qorv::diag::StackTraceInfo>(*info), nullptr) << c.label;
        } else {
            EXPECT_TRUE(info == nullptr ||
                        boost::get_error_info<boost::throw_function>(*info) == nullptr)
                << c.label;
        }
        // Without this return, a case that raised correctly would run into the failure below.
        return;
    }
    ADD_FAILURE() << c.label << ": nothing raised";
}

// Wraps a call so that its exception type is checked as well; classes derived from Error also
// match.
template <class Error>
std::function<void()> expectType(std::function<void()> call) {
    return [call] {
        try {
            call();
        } catch (const Error&) {
            // Rethrown so that expectRaises can still examine the text and kind.
            throw;
        } catch (...) {
            ADD_FAILURE() << "raised another type";
            throw;
        }
    };
}

class ErrorTexts : public qorv::test::RegistryFixture {};

TEST_F(ErrorTexts, EveryFailureHasItsTextAndKind) {
    // Passes no error pointer, so registry failures are raised instead of being stored.
    const auto systemData = [] { systemDataHome(true); };
    // Must not be empty: an empty range returns before the option is checked.
    const std::u16string text = u"x";
    const Case cases[] = {
        {"option 3", expectType<std::runtime_error>([&] {
             utf16_to_native(text.data(), text.data() + 1, NativeEncodingOption::type(3));
         }),
         "Invalid native encoding option (ordinal value: 3)", Kind::Located},
        {"option -1", [] { details::do_get_codepage(NativeEncodingOption::type(-1)); },
         "Invalid native encoding option (ordinal value: -1)", Kind::Located},
        {"lone continuation byte", expectType<::utf8::invalid_utf8>([] {
             utf8_to_native("a\x80", NativeEncodingOption::ANSI);
         }),
         "Invalid UTF-8", Kind::Plain},
        {"overlong name", [] { qorv::sys::utf8::getenvvar("A\xC0\x80"); },
         "Reading the environment variable \"A\xC0\x80\" failed", Kind::Located},
        {"invalid value", expectType<boost::locale::conv::conversion_error>([] {
             // The guard lives inside the call, so the bad value is gone again once the exception
             // has unwound it.
             qorv::test::EnvironmentGuard guard("QORV_SYSUTILS_TEST_BAD", "\xFF");
             qorv::sys::utf8::getenvvar("QORV_SYSUTILS_TEST_BAD");
         }),
         "Conversion failed", Kind::Plain},
        {"registry type 4",
         [&] {
             // The type is checked before the length and the content, so the number itself plays
             // no part.
             writeSystemDataValue("dword:00000004");
             systemData();
         },
         "Unexpected registry type '4', expected REG_SZ or REG_EXPAND_SZ", Kind::Located},
        {"registry length",
         [&] {
             // 65536 characters and the final zero make 65537, one above the limit.
             writeSystemDataValue(hexString(65536, true, 0));
             systemData();
         },
         "Registry character length (65537) exceeds security threshold of 64kB", Kind::Located},
        {"registry store",
         [&] {
             // A store that cannot be read must not pass for a missing key, which would quietly
             // yield the default folder.
             writeStore("not a store\n");
             systemData();
         },
         "Registry access error", Kind::Located},
        {"registry surrogate",
         [&] {
             // The bytes 00 d8 form 0xD800, a high surrogate; the zero after it ends the text, so
             // its partner is missing and the conversion to UTF-8 fails.
             writeSystemDataValue("hex(1):00,d8,00,00");
             systemData();
         },
         "Registry query error", Kind::Located},
        {"format option 6",
         [] {
             // 6 sets both fraction bits and is the first value above the largest option.
             posix::toIsoExtendedString(boost::posix_time::ptime(), posix::FormatOption::type(6));
         },
         "Invalid format option (value: 6)", Kind::Located},
        {"not-a-date-time with option 9",
         [] {
             // The option is checked before the special values, so a time without a date does not
             // hide a bad one.
             posix::toIsoExtendedString(boost::posix_time::not_a_date_time,
                                        posix::FormatOption::type(9));
         },
         "Invalid format option (value: 9)", Kind::Located},
    };
    for (const auto& c : cases) {
        expectRaises(c);
    }
}

TEST_F(ErrorTexts, RegistryErrorsCarryTheirCode) {
    writeSystemDataValue("dword:00000004");
    try {
        // Asking for the default does not soften a failure: it is raised all the same.
        systemDataHome(true);
        FAIL() << "nothing raised";
    } catch (const boost::system::system_error& e) {
        // The code given for a value of the wrong type, the same one the error pointer receives in
        // the folder tests.
        EXPECT_EQ(e.code().value(), 13);
        EXPECT_EQ(e.code().category(), qorv::platform::registry::category());
    }
}

}  // namespace
