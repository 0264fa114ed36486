/*
 * Checks stack traces from capture to text. Real captures go through captureHere, whose own frame
 * must come second, after the constructor's, and they are taken both on one thread and on eight at
 * once. The text format is checked separately with made-up parts and ready frame texts, which need
 * no symbol lookup.
 */
#include "qorv/diag/StackTrace.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "qorv/platform/Process.hpp"

namespace {

using qorv::diag::formatFrame;
using qorv::diag::StackTrace;

// Not inlined, so the trace has a frame of its own for it.
__attribute__((noinline)) StackTrace captureHere(int* line) {
    *line = __LINE__ + 1;
    StackTrace trace;
    asm volatile("");  // keeps the call from becoming a tail call
    return trace;
}

TEST(StackTrace, BeginsWithTheConstructorThenNamesTheCallerAndItsLine) {
    int line = 0;
    const StackTrace trace = captureHere(&line);
    const std::vector<std::string> frames = trace.frames();
    ASSERT_GE(frames.size(), 3u);

    for (const auto& frame : frames) {
        // The 16 digits and ": " make 18 characters, so a longer text guarantees that position 16
        // exists for the checks below.
        ASSERT_GT(frame.size(), 18u) << frame;
        EXPECT_EQ(frame.find_first_not_of("0123456789ABCDEF"), 16u) << frame;
        EXPECT_EQ(frame.compare(16, 2, ": "), 0) << frame;
        EXPECT_NE(frame.find(" at line "), std::string::npos) << frame;
    }
    EXPECT_NE(frames[0].find("qorv::diag::StackTrace::StackTrace()"), std::string::npos)
        << frames[0];
    const std::string& caller = frames[1];
    EXPECT_NE(caller.find("captureHere"), std::string::npos) << caller;
    // captureHere stores __LINE__ + 1, so this matches only while its trace is declared on the
    // line directly after that assignment.
    EXPECT_NE(caller.find(" at line " + std::to_string(line) + " in "), std::string::npos)
        << caller;
    EXPECT_NE(caller.find("StackTraceTest.cpp in "), std::string::npos) << caller;
    // The executable is named by its full path, not by the name it was started with.
    boost::system::error_code error;
    const std::string executable = qorv::platform::executablePath(error);
    ASSERT_FALSE(executable.empty());
    // The 4 is the length of " in "; the module path has to end the frame text.
    EXPECT_EQ(caller.substr(caller.size() - executable.size() - 4), " in " + executable) << caller;
}

TEST(StackTrace, ThreadsCaptureAtOnceAndLookUpLater) {
    std::vector<std::thread> threads;
    // Creating the elements already captures this thread's stack, so the final check passes only
    // for elements that a worker has overwritten. The vector is not resized later and each worker
    // assigns only its own element, so no lock is needed.
    std::vector<StackTrace> traces(8);
    for (std::size_t t = 0; t < traces.size(); ++t) {
        threads.emplace_back([&traces, t] {
            int line = 0;
            for (int i = 0; i < 200; ++i) {
                traces[t] = captureHere(&line);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // The workers have ended by now; the stored program counters are enough for the lookup.
    for (const StackTrace& trace : traces) {
        const auto frames = trace.frames();
        ASSERT_GE(frames.size(), 2u);
        EXPECT_NE(frames[1].find("captureHere"), std::string::npos) << frames[1];
    }
}

TEST(StackTrace, FrameTextMarksMissingPartsWithQuestionMarks) {
    const void* pc = reinterpret_cast<const void*>(0xabcULL);
    struct Case {
        std::string function, file, module;
        unsigned line;
        std::string expected;
    } cases[] = {
        {"", "", "", 0, "0000000000000ABC:  at line ??? in ??? in ???"},
        {"f(int)", "", "/lib/m.so", 0, "0000000000000ABC: f(int) at line ??? in ??? in /lib/m.so"},
        {"g()", "a.cpp", "/bin/x", 12, "0000000000000ABC: g() at line 12 in a.cpp in /bin/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatFrame(pc, c.function, c.line, c.file, c.module), c.expected);
    }
}

TEST(StackTrace, TextIsOneLinePerFrame) {
    // A trace made of texts holds no addresses, so frames() returns the texts unchanged.
    EXPECT_EQ(to_string(StackTrace(std::vector<std::string>{})), "");
    EXPECT_EQ(to_string(StackTrace({"a", "b"})), "a\nb\n");
}

}  // namespace
