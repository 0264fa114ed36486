// This test program's logging configuration (read once, at the first logger request): the
// calibration loggers at TRACE to the debugger channel, where a LogCapture records them;
// everything else stays quiet.

#include "qorv/test/LogCapture.hpp"

QORV_TEST_LOGGING_CONFIGURATION(
    "<qorv-logconf><sink name=\"capture\" class=\"qorv.logging.DebugOutputSink\"/>"
    "<sink name=\"null\" class=\"qorv.logging.NullSink\"/>"
    "<root level=\"FATAL\"><sink ref=\"null\"/></root>"
    "<logger name=\"qorv.calibration_core\" level=\"TRACE\"><sink ref=\"capture\"/></logger>"
    "</qorv-logconf>")
