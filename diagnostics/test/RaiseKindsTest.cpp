// Every error type of the library's raise kinds keeps its message exactly, is caught as its own
// type, as std::exception and as boost::exception, and shows location (and trace) only in the
// diagnostic text.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/get_error_info.hpp>

#include "qorv/diag/Raise.hpp"
#include "qorv/platform/DebugOutput.hpp"

namespace {

// One row of the table: raise throws, message is the exact what() text expected of it, and traced
// says whether a StackTraceInfo has to be attached.
struct Case {
    const char* label;
    std::function<void()> raise;
    std::string message;
    bool traced;
};

// The error is built inside the returned function, so each call raises afresh. The lambda keeps
// the pointer and not the characters, so text has to outlive it, as string literals do.
template <class E>
std::function<void()> traced(const char* text) {
    return [text] { QORV_RAISE_TRACED(E(text)); };
}

template <class E>
std::function<void()> located(const char* text) {
    return [text] { QORV_RAISE_LOCATED(E(text)); };
}

// An error of another type is swallowed by the second handler, and a raise that returns simply
// leaves the try block; both reach the failure at the end.
template <class E>
void expectCaughtAsItsOwnType(const Case& c) {
    try {
        c.raise();
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.what()), c.message) << c.label;
        return;
    } catch (...) {
    }
    ADD_FAILURE() << c.label << ": not caught as its own type";
}

std::vector<std::string> debugTexts;
void captureDebugText(const char* text) {
    debugTexts.emplace_back(text);
}

TEST(RaiseKinds, MessageIsExactAndLocationShowsOnlyInTheDiagnosticText) {
    const Case cases[] = {
        {"traced runtime",
         traced<std::runtime_error>("Polynomial not strictly monotonously increasing at x0."),
         "Polynomial not strictly monotonously increasing at x0.", true},
        {"traced invalid argument", traced<std::invalid_argument>("bad argument"), "bad argument",
         true},
        {"traced out of range", traced<std::out_of_range>("index 7"), "index 7", true},
        {"traced logic", traced<std::logic_error>("broken rule"), "broken rule", true},
        {"located runtime", located<std::runtime_error>("Invalid format option (value: 6)"),
         "Invalid format option (value: 6)", false},
        {"located invalid argument", located<std::invalid_argument>(""), "", false},
    };
    // Installed before the first raise, because a failing capture throws nothing and reports
    // itself only through this output.
    const auto original = qorv::platform::setDebugOutputFunction(&captureDebugText);
    for (const auto& c : cases) {
        try {
            c.raise();
            ADD_FAILURE() << c.label << ": nothing raised";
        } catch (const boost::exception& e) {
            const std::string diagnostic = boost::diagnostic_information(e, true);
            EXPECT_NE(diagnostic.find("RaiseKindsTest.cpp("), std::string::npos) << diagnostic;
            const auto* trace = boost::get_error_info<qorv::diag::StackTraceInfo>(e);
            EXPECT_EQ(trace != nullptr, c.traced) << c.label;
            if (trace != nullptr) {
                // Boost prints an error_info as its tag type, "] = " and then the value, so the
                // trace text must directly follow the tag.
                EXPECT_NE(diagnostic.find("qorv::diag::StackTraceTag*] = " + to_string(*trace)),
                          std::string::npos)
                    << diagnostic;
            }
            // boost::exception is not derived from std::exception, so the cast goes across the
            // raised object to its other base.
            const auto* standard = dynamic_cast<const std::exception*>(&e);
            ASSERT_NE(standard, nullptr) << c.label;
            EXPECT_EQ(std::string(standard->what()), c.message) << c.label;
        }
    }
    qorv::platform::setDebugOutputFunction(original);
    // The message operands are evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(debugTexts.empty()) << "a sound capture reports nothing: " << debugTexts.front();
    expectCaughtAsItsOwnType<std::out_of_range>(cases[2]);
    expectCaughtAsItsOwnType<std::invalid_argument>(cases[5]);
}

}  // namespace
