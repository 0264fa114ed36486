/*
 * Lets headers name the calibration interfaces and their shared pointers in signatures without
 * including the interface definitions, which keeps include chains short and breaks cycles. A
 * boost::shared_ptr to an incomplete type can be declared, copied and destroyed, because its
 * deleter is fixed when the object is first owned. Calling a member or converting to a base
 * pointer needs the complete interface, so such code must include that interface's own header.
 */
#pragma once

// Forward declarations and the shared-pointer names of the calibration interfaces. Calibration
// objects are handed around as these pointers; whoever keeps one keeps its own clone.

#include <boost/shared_ptr.hpp>

namespace qorv::calibration {

// Inherited virtually by the functional constants and by the computation views, so an object that
// is both holds a single ICloneable part. Going back down from a virtual base needs a dynamic
// cast; a static one does not compile.
class ICloneable;
class ICalibrationSerializationConstants;
class ICalibrationDeserializationConstants;
class ICalibrationConstantsFunctional;
class ICalibrationConstantsPhysical;
// The static type of the pointer decides which C1 is read, as GetC1 is not virtual in this view.
// For a TOF1 object with a stored c1 of 2e6, this view returns 1e12 / 2e6 = 5e5, whereas the TOF1
// interface returns 2e6.
class ICalibrationConstantsFunctionalComputationLinear;
// The shared storage class derives the quadratic factor from the view's C1 on every call instead
// of keeping it, so a C1 of 3 gives 9 and a later SetC1 takes effect at once.
class ICalibrationConstantsFunctionalComputationQuadratic;
class ICalibrationConstantsFunctionalComputationCubic;
class ICalibrationConstantsFunctionalComputationShift;
class ICalibrationConstantsFunctionalTOF1;
class ICalibrationConstantsFunctionalTOF2;
// Adapting to a reference scales by 1 + sum((reference - own) * factor) / 1e6. With own
// temperatures 25 and 30, references 26 and 30 and factors 10 and 5, the sum is 10 and the result
// 1.00001.
class ICalibrationConstantsFunctionalTemperatureCompensation;
class ICalibrationConstantsPhysicalTOF;
class ICalibrationConstantsPhysicalLinear;
class ICalibrationConstantsFunctionalLinear;
class ICalibrationConstantsFunctionalTravine;
class ICalibrationConstantsPhysicalTravine;
class ICalibrationConstantsFunctionalFTMS;
class ICalibrationConstantsFunctionalFTMS04;
class ICalibrationConstantsFunctionalFTMS1356;
class ICalibrationConstantsPhysicalFTMS;
class IMeasurementModeInfo;
class ICalibrationPolynomial;
// An empty pointer is a valid outcome of reading a block whose order is 0. The use flag is
// returned separately, so test the pointer itself before using it.
class ICalibrationPolynomialQPX;
class ICalibrationTOFUtilities;
class ICalibrationTransformator;

using ICloneablePtr = boost::shared_ptr<ICloneable>;
using ICalibrationSerializationConstantsPtr = boost::shared_ptr<ICalibrationSerializationConstants>;
using ICalibrationDeserializationConstantsPtr =
    boost::shared_ptr<ICalibrationDeserializationConstants>;
using ICalibrationConstantsFunctionalPtr = boost::shared_ptr<ICalibrationConstantsFunctional>;
using ICalibrationConstantsPhysicalPtr = boost::shared_ptr<ICalibrationConstantsPhysical>;
using ICalibrationConstantsFunctionalComputationLinearPtr =
    boost::shared_ptr<ICalibrationConstantsFunctionalComputationLinear>;
using ICalibrationConstantsFunctionalComputationQuadraticPtr =
    boost::shared_ptr<ICalibrationConstantsFunctionalComputationQuadratic>;
using ICalibrationConstantsFunctionalComputationCubicPtr =
    boost::shared_ptr<ICalibrationConstantsFunctionalComputationCubic>;
using ICalibrationConstantsFunctionalComputationShiftPtr =
    boost::shared_ptr<ICalibrationConstantsFunctionalComputationShift>;
using ICalibrationConstantsFunctionalTOF1Ptr =
    boost::shared_ptr<ICalibrationConstantsFunctionalTOF1>;
using ICalibrationConstantsFunctionalTOF2Ptr =
    boost::shared_ptr<ICalibrationConstantsFunctionalTOF2>;
using ICalibrationConstantsFunctionalTemperatureCompensationPtr =
    boost::shared_ptr<ICalibrationConstantsFunctionalTemperatureCompensation>;
using ICalibrationConstantsPhysicalTOFPtr = boost::shared_ptr<ICalibrationConstantsPhysicalTOF>;
using ICalibrationConstantsPhysicalLinearPtr =
    boost::shared_ptr<ICalibrationConstantsPhysicalLinear>;
using ICalibrationConstantsFunctionalLinearPtr =
    boost::shared_ptr<ICalibrationConstantsFunctionalLinear>;
using ICalibrationConstantsFunctionalTravinePtr =
    boost::shared_ptr<ICalibrationConstantsFunctionalTravine>;
using ICalibrationConstantsPhysicalTravinePtr =
    boost::shared_ptr<ICalibrationConstantsPhysicalTravine>;
using ICalibrationConstantsFunctionalFTMSPtr =
    boost::shared_ptr<ICalibrationConstantsFunctionalFTMS>;
using ICalibrationConstantsFunctionalFTMS04Ptr =
    boost::shared_ptr<ICalibrationConstantsFunctionalFTMS04>;
using ICalibrationConstantsFunctionalFTMS1356Ptr =
    boost::shared_ptr<ICalibrationConstantsFunctionalFTMS1356>;
using ICalibrationConstantsPhysicalFTMSPtr = boost::shared_ptr<ICalibrationConstantsPhysicalFTMS>;
using IMeasurementModeInfoPtr = boost::shared_ptr<IMeasurementModeInfo>;
using ICalibrationPolynomialPtr = boost::shared_ptr<ICalibrationPolynomial>;
using ICalibrationPolynomialQPXPtr = boost::shared_ptr<ICalibrationPolynomialQPX>;
using ICalibrationTOFUtilitiesPtr = boost::shared_ptr<ICalibrationTOFUtilities>;
using ICalibrationTransformatorPtr = boost::shared_ptr<ICalibrationTransformator>;

}  // namespace qorv::calibration
