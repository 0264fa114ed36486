#include "qorv/diag/StackTrace.hpp"

#include <dlfcn.h>
#include <unwind.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <mutex>

#include <boost/stacktrace/frame.hpp>

#include "qorv/platform/DebugOutput.hpp"

namespace qorv::diag {
namespace {

// Symbol lookup is serialised process-wide; the lock is recursive so that a capture made while
// formatting another (e.g. from a failing allocation handler) cannot deadlock its own thread.
std::recursive_mutex& captureLock() {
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
    if (ip == 0 || state->addresses->size() >= kMaxFrames) {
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
    return _URC_NO_REASON;
}

std::string moduleOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) != 0 && info.dli_fname != nullptr) {
        return info.dli_fname;
    }
    return {};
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
        std::lock_guard<std::recursive_mutex> guard(captureLock());
        // The unwinder (not glibc's backtrace, which sanitizers intercept) reports the frame
        // that called it first: this constructor.
        std::vector<void*> addresses;
        addresses.reserve(64);
        UnwindState state{&addresses};
        _Unwind_Backtrace(&collectFrame, &state);
        const std::size_t count = addresses.size();
        frames_.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            void* pc = addresses[i];
            // Outer frames hold return addresses; look up the call instruction before them so
            // that function and line name the call site rather than the next statement.
            void* lookup = i == 0 ? pc : static_cast<void*>(static_cast<char*>(pc) - 1);
            boost::stacktrace::frame frame(lookup);
            frames_.push_back(formatFrame(pc, frame.name(),
                                          static_cast<unsigned>(frame.source_line()),
                                          frame.source_file(), moduleOf(pc)));
        }
    } catch (const std::exception& e) {
        // Keep what was collected: the error being raised matters more than its trace.
        debugPrintf("Error: stack trace capture failed: %s\n", e.what());
    } catch (...) {
        debugPrintf("Error: stack trace capture failed\n");
    }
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
