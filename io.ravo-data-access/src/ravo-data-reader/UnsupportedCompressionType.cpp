#include "UnsupportedCompressionType.hpp"

#include <stdexcept>

#include <boost/format.hpp>

#include "qorv/diag/Raise.hpp"

namespace qorv::io::ravo {

void raiseUnsupportedCompressionType(int stored) {
    QORV_RAISE_TRACED(std::runtime_error(
        (boost::format("RavoCompressionType %d not supported.") % stored).str()));
}

}  // namespace qorv::io::ravo
