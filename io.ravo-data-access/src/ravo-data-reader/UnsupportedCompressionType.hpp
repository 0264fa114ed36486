#pragma once

namespace qorv::io::ravo {

// std::runtime_error "RavoCompressionType <stored> not supported." with location and stack trace.
[[noreturn]] void raiseUnsupportedCompressionType(int stored);

}  // namespace qorv::io::ravo
