// This test program's logging configuration (read once, at the first logger request): every
// logger at TRACE to the debugger channel, where a LogCapture records it.

#include "qorv/test/LogCapture.hpp"

QORV_TEST_LOGGING_CONFIGURATION(qorv::test::kCaptureLogConfiguration)
