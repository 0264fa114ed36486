/*
 * Raises one runtime error from a single place, with the offending number put into its text.
 */
#include "UnsupportedCompressionType.hpp"

#include <stdexcept>
#include <string>

#include "qorv/diag/Raise.hpp"

namespace qorv::io::ravo {

void raiseUnsupportedCompressionType(int stored) {
    QORV_RAISE_TRACED(
        std::runtime_error("RavoCompressionType " + std::to_string(stored) + " not supported."));
}

}  // namespace qorv::io::ravo
