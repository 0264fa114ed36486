#pragma once

#include <exception>

#include "qorv/test/ErrorKinds.hpp"

namespace qorv::calibration::testing {

// Raised with location and stack trace.
using qorv::test::isTraced;

// Raised as it is, without location.
inline bool isPlain(const std::exception& error) {
    return !qorv::test::isLocated(error);
}

}  // namespace qorv::calibration::testing
