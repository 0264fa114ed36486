#pragma once

#include <string>
#include <vector>

#include <boost/exception/error_info.hpp>

namespace qorv::diag {

// The call stack of the calling thread at the moment of construction, innermost frame first.
// The first frame is the constructor itself. Capturing records the program counters only (a few
// microseconds, no lock shared with other threads); frames are looked up when their text is
// asked for. Each frame reads
//   "<16 hex digits>: <function> at line <n|???> in <file|???> in <module|???>".
// Capturing never throws: frames whose details cannot be found get the "???" parts, and a failed
// capture gives an empty or partial trace, so the error being raised is always the one raised.
class StackTrace {
  public:
    StackTrace();

    // A trace made of given frame texts (used where a trace is rebuilt or composed).
    explicit StackTrace(std::vector<std::string> frames) : texts_(std::move(frames)) {}

    // The frame texts, looked up on each call.
    std::vector<std::string> frames() const;
    bool empty() const { return addresses_.empty() && texts_.empty(); }

  private:
    std::vector<void*> addresses_;    // captured program counters
    std::vector<std::string> texts_;  // given frame texts
};

// Every frame text followed by a line feed; Boost.Exception finds it for StackTraceInfo.
std::string to_string(const StackTrace& trace);

// Text of one frame from its parts; empty parts and line 0 print as "???".
std::string formatFrame(const void* programCounter, const std::string& function, unsigned line,
                        const std::string& file, const std::string& module);

struct StackTraceTag {};
using StackTraceInfo = boost::error_info<StackTraceTag, StackTrace>;

}  // namespace qorv::diag
