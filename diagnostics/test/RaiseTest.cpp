/*
 * Raises one traced and one located error through the macros and inspects what arrives in the
 * handlers. The tests catch by the standard type, then cast across to boost::exception to read the
 * attached location and trace. The located error first travels through a std::exception_ptr, so
 * its type, message and location are checked after a rethrow.
 */
#include "qorv/diag/Raise.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/get_error_info.hpp>

namespace {

[[noreturn]] __attribute__((noinline)) void raiseTracedRuntime() {
    QORV_RAISE_TRACED(std::runtime_error("traced text"));
}

[[noreturn]] __attribute__((noinline)) void raiseLocatedArgument() {
    QORV_RAISE_LOCATED(std::invalid_argument("located text"));
}

TEST(Raise, TracedErrorKeepsItsMessageAndCarriesLocationAndTrace) {
    try {
        raiseTracedRuntime();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "traced text");
        const auto* info = dynamic_cast<const boost::exception*>(&e);
        ASSERT_NE(info, nullptr);
        ASSERT_NE(boost::get_error_info<boost::throw_line>(*info), nullptr);
        EXPECT_NE(std::string(*boost::get_error_info<boost::throw_file>(*info)).find("RaiseTest.cpp"),
                  std::string::npos);
        const auto* trace = boost::get_error_info<qorv::diag::StackTraceInfo>(*info);
        ASSERT_NE(trace, nullptr);
        // The StackTrace constructor gives the first frame and raiseTracedRuntime, which is not
        // inlined, the second.
        ASSERT_GE(trace->frames().size(), 2u);
        const std::string diagnostic = boost::diagnostic_information(e, true);
        EXPECT_NE(diagnostic.find("raiseTracedRuntime"), std::string::npos) << diagnostic;
        EXPECT_NE(diagnostic.find("qorv::diag::StackTraceTag"), std::string::npos) << diagnostic;
        return;
    }
    FAIL() << "nothing raised";
}

TEST(Raise, LocatedErrorHasNoTraceAndSurvivesExceptionPtr) {
    std::exception_ptr stored;
    try {
        raiseLocatedArgument();
    } catch (...) {
        // The pointer keeps the exception alive after this handler ends, so it can be rethrown
        // below.
        stored = std::current_exception();
    }
    try {
        std::rethrow_exception(stored);
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "located text");
        // A reference cast throws std::bad_cast on failure, so no null check is needed.
        const auto& info = dynamic_cast<const boost::exception&>(e);
        EXPECT_EQ(boost::get_error_info<qorv::diag::StackTraceInfo>(info), nullptr);
        EXPECT_NE(boost::get_error_info<boost::throw_function>(info), nullptr);
        return;
    }
    FAIL() << "wrong type after rethrow";
}

}  // namespace
