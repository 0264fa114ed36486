#pragma once

// The calibrator record, the one-line text form of any m/z calibration:
//   "V3.0CCalibrator " type " 1 " indexOffset " " boundsFlag " " lower " " upper " "
//   QPX block, data text of the remaining calibration.

#include <sstream>
#include <string>

#include "qorv/calibration/Fwd.hpp"
#include "transformation/serialization/TransformatorSerialization.hpp"

// SerializeTransformatorTemplate (declared with the block writers that the models call)
// replaces `text` with the record of the calibration. Index offset and bounds are written as
// integer indices (x + 0.5 truncated toward zero); bounds come only from an index bounds checker
// that is the calibration itself. It raises std::invalid_argument "remaining transformer does
// not offer serialization interface" (located, traced) when the calibration whose data text ends
// the record lacks ICalibrationSerializationTransformators; errors of the calibration's own
// slots pass on, and `text` is left unchanged by any error.

namespace qorv::calibration::Transformation {

// Writes the QPX block of the chain's first QPX decorator (a fixed empty block without one) and
// returns the calibration whose data text ends the record: what the QPX decorator wraps, else
// `calibration` itself. Leaves the stream at 18 significant digits when a decorator was found.
const ICalibrationTransformator* SerializeQPXBlock(const ICalibrationTransformator& calibration,
                                                   std::ostringstream& out);

// Appends the calibration's tag, a blank, the text of its physical constants and the text of
// its functional constants (the data text of the VOLB and PSD calibrations). Raises
// std::invalid_argument (located, traced) for an empty calibration or one without the
// serialisation interface, and for missing or non-serialisable constants; in the latter case
// the tag and the blank are already written.
void SerializePraefixAndConstants(ICalibrationTransformatorPtr transformer, std::ostringstream& os);

}  // namespace qorv::calibration::Transformation
