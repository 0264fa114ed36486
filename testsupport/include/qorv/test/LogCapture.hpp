#pragma once

// Capturing log lines in a test program. The logging configuration is read once per process,
// from the test program itself when it exports qorv_logging_get_logconf (test programs are
// linked with their symbols exported). In exactly one source file of the test program:
//
//   QORV_TEST_LOGGING_CONFIGURATION(qorv::test::kCaptureLogConfiguration)
//
// sends every line of every logger to the debugger channel, and a LogCapture records that
// channel while it lives:
//
//   qorv::test::LogCapture capture;
//   ... code that logs ...
//   EXPECT_THAT(capture.lines(), Contains(HasSubstr("[WARN ] qorv.x.Y: text")));
//
// The debugger channel also carries the logging library's own status reports.

#include <mutex>
#include <string>
#include <vector>

#include "qorv/platform/DebugOutput.hpp"

#define QORV_TEST_LOGGING_CONFIGURATION(xmlText)                                     \
    extern "C" __attribute__((visibility("default"))) void qorv_logging_get_logconf( \
        std::string* text) {                                                         \
        *text = (xmlText);                                                           \
    }

namespace qorv::test {

// Every logger at TRACE and above to the debugger channel only.
inline constexpr const char* kCaptureLogConfiguration =
    "<qorv-logconf><sink name=\"capture\" class=\"qorv.logging.DebugOutputSink\"/>"
    "<root level=\"TRACE\"><sink ref=\"capture\"/></root></qorv-logconf>";

// Records the texts written to the debugger channel from construction to destruction (from any
// thread). One capture at a time.
class LogCapture {
  public:
    LogCapture() {
        std::lock_guard<std::mutex> lock(mutex());
        active() = this;
        previous_ = platform::setDebugOutputFunction(&LogCapture::record);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture() {
        platform::setDebugOutputFunction(previous_);
        std::lock_guard<std::mutex> lock(mutex());
        active() = nullptr;
    }

    // Each text as written (a log line ends in a line feed).
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex());
        return texts_;
    }

  private:
    static void record(const char* text) {
        std::lock_guard<std::mutex> lock(mutex());
        if (active() != nullptr) {
            active()->texts_.emplace_back(text);
        }
    }
    static std::mutex& mutex() {
        static std::mutex instance;
        return instance;
    }
    static LogCapture*& active() {
        static LogCapture* instance = nullptr;
        return instance;
    }

    platform::DebugOutputFunction previous_;
    std::vector<std::string> texts_;
};

}  // namespace qorv::test
