#pragma once

#include <boost/shared_ptr.hpp>

#include "qorv/calibration/ICalibrationTransformatorBoundsChecker.hpp"

namespace qorv::calibration {

// The bounds checker of raw values.
using ICalibrationTransformatorRawBoundsChecker =
    ICalibrationTransformatorBoundsChecker<BoundsKind::Raw>;

using ICalibrationTransformatorRawBoundsCheckerPtr =
    boost::shared_ptr<ICalibrationTransformatorRawBoundsChecker>;

}  // namespace qorv::calibration
