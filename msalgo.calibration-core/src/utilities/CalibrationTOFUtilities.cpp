/*
 * Reads and writes the main constants of time-of-flight calibrations as plain numbers, and
 * converts between the A1 and C1 coefficients. The number of constants selects the family: five
 * values address TOF2 constants, three address TOF1. Both directions start from a copy of the
 * transformator's functional constants, so the setters have to hand the changed copy back. A null
 * transformator and one of the wrong family end in the same invalid_argument exception.
 */
#include "qorv/calibration/Utilities/CalibrationTOFUtilities.hpp"

#include <stdexcept>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "qorv/calibration/ICalibrationConstantsFunctionalTOF1.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF2.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/Utilities/TOFCoefficientConversion.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::calibration::Utilities {

namespace {

// The transformator's functional constants (a copy) as the family interface; null when they are
// of another family, or when there is no transformator at all (reported as the same error).
template <class Family>
boost::shared_ptr<Family> functionalAs(const ICalibrationTransformatorPtr& transformer) {
    if (!transformer) {
        return {};
    }
    // A pointer cast of null gives null, so a transformator without functional constants is also
    // reported as being of the wrong family.
    return boost::dynamic_pointer_cast<Family>(transformer->GetFunctionalConstants());
}

}  // namespace

std::unique_ptr<ICloneable> CalibrationTOFUtilities::Clone() const {
    return std::make_unique<CalibrationTOFUtilities>(*this);
}

double CalibrationTOFUtilities::A1ToC1(double a1) const {
    return convertA1ToC1(a1);
}

double CalibrationTOFUtilities::C1ToA1(double c1) const {
    return convertC1ToA1(c1);
}

// The family check comes before the first assignment, so the caller's variables keep their values
// when it raises.
void CalibrationTOFUtilities::GetMainCalibConstants(ICalibrationTransformatorPtr transformer,
                                                    double& c0, double& c1, double& c2, double& c3,
                                                    double& dm) const {
    const auto tof2 = functionalAs<ICalibrationConstantsFunctionalTOF2>(transformer);
    if (!tof2) {
        QORV_RAISE_TRACED(std::invalid_argument(
            "qorv::calibration::CalibrationTOFUtilities::GetMainCalibConstants("
            "\t\t\t\t\t\t\t\t\t\t\t\tICalibrationTransformatorPtr transformer, double & c0, double "
            "& c1, double & c2, double & c3, double & dm)\n: \t\t\t\t\t\t\t\t\t\t\t\tcalibration "
            "transformer is not of type ICalibrationConstantsFunctionalTOF2Ptr."));
    }
    c0 = tof2->GetC0();
    c1 = tof2->GetC1();
    c2 = tof2->GetC2();
    c3 = tof2->GetC3();
    // The value called dm in this interface is the constant C4 of the TOF2 family; the setter
    // below uses the same pairing.
    dm = tof2->GetC4();
}

// The three-value overload accepts TOF1 constants. As above, the outputs are written only after
// the check.
void CalibrationTOFUtilities::GetMainCalibConstants(ICalibrationTransformatorPtr transformer,
                                                    double& c0, double& c1, double& c2) const {
    const auto tof1 = functionalAs<ICalibrationConstantsFunctionalTOF1>(transformer);
    if (!tof1) {
        QORV_RAISE_TRACED(std::invalid_argument(
            "qorv::calibration::CalibrationTOFUtilities::GetMainCalibConstants( "
            "\t\t\t\t\tICalibrationTransformatorPtr transformer, double & c0, double & c1, double "
            "& c2)\n: calibration transformer is not of type "
            "ICalibrationConstantsFunctionalTOF1Ptr"));
    }
    c0 = tof1->GetC0();
    c1 = tof1->GetC1();
    c2 = tof1->GetC2();
}

// Reads the constants, changes the copy and writes it back. What the constants hold besides C0 to
// C4 stays as the transformator supplied it, because the copy starts from the existing state.
void CalibrationTOFUtilities::SetMainCalibConstants(ICalibrationTransformatorPtr transformer,
                                                    double c0, double c1, double c2, double c3,
                                                    double dm) const {
    const auto tof2 = functionalAs<ICalibrationConstantsFunctionalTOF2>(transformer);
    if (!tof2) {
        QORV_RAISE_TRACED(std::invalid_argument(
            "qorv::calibration::CalibrationTOFUtilities::SetMainCalibConstants("
            "ICalibrationTransformatorPtr transformer, double c0, double c1, double c2, double c3, "
            "double dm)\n: calibration transformer not of type "
            "ICalibrationConstantsFunctionalTOF2Ptr."));
    }
    tof2->SetC0(c0);
    tof2->SetC1(c1);
    tof2->SetC2(c2);
    tof2->SetC3(c3);
    tof2->SetC4(dm);
    // Needed for the change to take effect: until this call only the copy has the new values. As
    // the five values arrive together, the transformator does not see a half-changed set.
    transformer->SetFunctionalConstants(tof2);
}

// The TOF1 counterpart of the setter above, with the same sequence of copy, change and write back.
// If the family does not match, it raises before the transformator is touched.
void CalibrationTOFUtilities::SetMainCalibConstants(ICalibrationTransformatorPtr transformer,
                                                    double c0, double c1, double c2) const {
    const auto tof1 = functionalAs<ICalibrationConstantsFunctionalTOF1>(transformer);
    if (!tof1) {
        QORV_RAISE_TRACED(std::invalid_argument(
            "qorv::calibration::CalibrationTOFUtilities::SetMainCalibConstants("
            "ICalibrationTransformatorPtr transformer, double c0, double c1, double c2)\n: "
            "calibration transformer not of type ICalibrationConstantsFunctionalTOF1Ptr."));
    }
    tof1->SetC0(c0);
    tof1->SetC1(c1);
    tof1->SetC2(c2);
    transformer->SetFunctionalConstants(tof1);
}

// Gives callers the utilities through their interface pointer, so they need not know the concrete
// class.
ICalibrationTOFUtilitiesPtr createCalibrationTOFUtilities() {
    return boost::make_shared<CalibrationTOFUtilities>();
}

}  // namespace qorv::calibration::Utilities
