// The logging configuration of the fuzz programs: millions of inputs, nothing but fatal lines.
// The library finds it among the program's exports.
#include <string>

#include "qorv/test/LogCapture.hpp"

QORV_TEST_LOGGING_CONFIGURATION(
    "<qorv-logconf><sink name=\"null\" class=\"qorv.logging.NullSink\"/>"
    "<root level=\"FATAL\"><sink ref=\"null\"/></root></qorv-logconf>")
