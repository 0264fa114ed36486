#pragma once

#include <boost/shared_ptr.hpp>

#include "qorv/calibration/ICalibrationTransformatorBoundsChecker.hpp"

namespace qorv::calibration {

// The bounds checker of index values.
using ICalibrationTransformatorIndexBoundsChecker =
    ICalibrationTransformatorBoundsChecker<BoundsKind::Index>;

using ICalibrationTransformatorIndexBoundsCheckerPtr =
    boost::shared_ptr<ICalibrationTransformatorIndexBoundsChecker>;

}  // namespace qorv::calibration
