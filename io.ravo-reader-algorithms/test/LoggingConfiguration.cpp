/*
 * Sets the test program's logging configuration so tests can capture log lines.
 */
#include "qorv/test/LogCapture.hpp"

QORV_TEST_LOGGING_CONFIGURATION(qorv::test::kCaptureLogConfiguration)
