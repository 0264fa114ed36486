#include "qorv/diag/StackTrace.hpp"

#include <unwind.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <mutex>

#include <boost/stacktrace/frame.hpp>

#include "qorv/platform/DebugOutput.hpp"
#include "qorv/platform/Module.hpp"

namespace qorv::diag {
namespace {

// Symbol lookup (only when a trace's text is made, never while an error is raised) is serialised
// process-wide; the lock is recursive so that a trace formatted while formatting another cannot
// deadlock its own thread.
std::recursive_mutex& symbolLock() {
    static std::recursive_mutex lock;
    return lock;
}

constexpr std::size_t kMaxFrames = 4096;
constexpr std::size_t kDebugTextSize = 4096;

// printf-style text to the debugger channel; longer texts are cut.
__attribute__((format(printf, 1, 2))) void debugPrintf(const char* format, ...) {
    char text[kDebugTextSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    platform::debugOutput(text);
}

struct UnwindState {
    std::vector<void*>* addresses;
    _Unwind_Word lastCfa = 0;
};

_Unwind_Reason_Code collectFrame(_Unwind_Context* context, void* argument) {
    auto* state = static_cast<UnwindState*>(argument);
    const auto ip = _Unwind_GetIP(context);
    const auto cfa = _Unwind_GetCFA(context);
    if (state->addresses->size() >= kMaxFrames) {
        return _URC_END_OF_STACK;
    }
    // A frame that repeats its predecessor (same code, same stack) would repeat forever.
    if (!state->addresses->empty() && state->addresses->back() == reinterpret_cast<void*>(ip) &&
        state->lastCfa == cfa) {
        debugPrintf("ERROR: %s (Address: %p)\n", "StackWalk64 endless callstack",
                    reinterpret_cast<void*>(ip));
        return _URC_END_OF_STACK;
    }
    state->addresses->push_back(reinterpret_cast<void*>(ip));
    state->lastCfa = cfa;
    // A frame without a program counter is the last one; it is recorded all the same.
    return ip == 0 ? _URC_END_OF_STACK : _URC_NO_REASON;
}

std::string frameText(void* pc, bool innermost) {
    if (pc == nullptr) {
        return formatFrame(pc, {}, 0, {}, {});
    }
    // Outer frames hold return addresses; look up the call instruction before them so that
    // function and line name the call site rather than the next statement.
    void* lookup = innermost ? pc : static_cast<void*>(static_cast<char*>(pc) - 1);
    boost::stacktrace::frame frame(lookup);
    return formatFrame(pc, frame.name(), static_cast<unsigned>(frame.source_line()),
                       frame.source_file(), platform::modulePathContaining(lookup));
}

}  // namespace

std::string formatFrame(const void* programCounter, const std::string& function, unsigned line,
                        const std::string& file, const std::string& module) {
    char address[32];
    std::snprintf(address, sizeof address, "%016" PRIXPTR,
                  reinterpret_cast<std::uintptr_t>(programCounter));
    std::string text(address);
    text += ": ";
    text += function;
    text += " at line ";
    text += line == 0 ? std::string("???") : std::to_string(line);
    text += " in ";
    text += file.empty() ? std::string("???") : file;
    text += " in ";
    text += module.empty() ? std::string("???") : module;
    return text;
}

__attribute__((noinline)) StackTrace::StackTrace() {
    try {
        // The unwinder (not glibc's backtrace, which sanitizers intercept) reports the frame
        // that called it first: this constructor.
        addresses_.reserve(64);
        UnwindState state{&addresses_};
        _Unwind_Backtrace(&collectFrame, &state);
    } catch (const std::exception& e) {
        // Keep what was collected: the error being raised matters more than its trace.
        debugPrintf("Error: stack trace capture failed: %s\n", e.what());
    } catch (...) {
        debugPrintf("Error: stack trace capture failed\n");
    }
}

std::vector<std::string> StackTrace::frames() const {
    if (addresses_.empty()) {
        return texts_;
    }
    std::vector<std::string> texts;
    texts.reserve(addresses_.size());
    std::lock_guard<std::recursive_mutex> guard(symbolLock());
    for (std::size_t i = 0; i < addresses_.size(); ++i) {
        texts.push_back(frameText(addresses_[i], i == 0));
    }
    return texts;
}

std::string to_string(const StackTrace& trace) {
    std::string text;
    for (const auto& frame : trace.frames()) {
        text += frame;
        text += '\n';
    }
    return text;
}

}  // namespace qorv::diag
