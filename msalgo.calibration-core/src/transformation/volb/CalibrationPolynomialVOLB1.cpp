/*
 * Holds a polynomial calibrated at one parent mass and rescales its coefficients to another. The
 * VOLB coefficients, both parent masses, the times and the index range are the input;
 * ComputePolynomialCoefficients() derives the working coefficients from them and has to run before
 * those are read. Comparison looks at the input only, while the text form shows both sets.
 */
#include "qorv/calibration/Transformation/CalibrationPolynomialVOLB1.hpp"

#include <cmath>
#include <sstream>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/RelativeEquality.hpp"
#include "serialization/TextForm.hpp"

namespace qorv::calibration::Transformation {

namespace {

// Masses at or below this are not set: the coefficients are not derived from them.
constexpr double kMinimumMass = 1e-12;

}  // namespace

// The derived coefficients_ are not taken over, so a copy needs ComputePolynomialCoefficients()
// before its coefficients are used. SetPolynomial() of the VOLB1 transformator does this for its
// clone.
CalibrationPolynomialVOLB1::CalibrationPolynomialVOLB1(const CalibrationPolynomialVOLB1& other)
    : volbCoefficients_(other.volbCoefficients_),
      calibrationParentMass_(other.calibrationParentMass_),
      minCalibTime_(other.minCalibTime_),
      maxCalibTime_(other.maxCalibTime_),
      minIndex_(other.minIndex_),
      maxIndex_(other.maxIndex_),
      ignoreIndexRange_(other.ignoreIndexRange_),
      correctionTime_(other.correctionTime_),
      volbTime_(other.volbTime_),
      parentMass_(other.parentMass_) {}

std::unique_ptr<ICloneable> CalibrationPolynomialVOLB1::Clone() const {
    return std::make_unique<CalibrationPolynomialVOLB1>(*this);
}

// Can be called again after the input has changed, because it starts from volbCoefficients_ and
// overwrites the earlier result. If either mass is not set, the previous coefficients stay as they
// are.
void CalibrationPolynomialVOLB1::ComputePolynomialCoefficients() {
    if (parentMass_ <= kMinimumMass || calibrationParentMass_ <= kMinimumMass) {
        return;
    }
    // Coefficient i scales with (pm / cpm)^(1 - i/4): a running product from pm / cpm, one
    // fourth root of cpm / pm per step.
    const double step = std::sqrt(std::sqrt(std::abs(calibrationParentMass_ / parentMass_)));
    // With a parent mass 16 times the calibration parent mass, step is 0.5 and the factors are 16,
    // 8, 4, 2, 1: the coefficient at i = 4 does not change, and later ones shrink.
    double scale = std::abs(parentMass_ / calibrationParentMass_);
    coefficients_.resize(volbCoefficients_.size());
    for (std::size_t i = 0; i < volbCoefficients_.size(); ++i) {
        coefficients_[i] = scale * volbCoefficients_[i];
        scale *= step;
    }
}

// A null pointer or another kind of polynomial compares unequal. The VOLB coefficients, index
// limits and flag must match exactly, the masses and times only relatively. The other side's
// argument range is also checked against this calibration time range.
bool CalibrationPolynomialVOLB1::IsEqual(ICalibrationPolynomialPtr other) const {
    const auto volb = boost::dynamic_pointer_cast<ICalibrationPolynomialVOLB1>(other);
    return volb && volb->GetVolbCoefficients() == volbCoefficients_ &&
           isRelativelyEqual(volb->GetCalibrationParentMass(), calibrationParentMass_) &&
           isRelativelyEqual(volb->GetCorrectionTime(), correctionTime_) &&
           isRelativelyEqual(volb->GetVolbTime(), volbTime_) && volb->GetMinIndex() == minIndex_ &&
           volb->GetMaxIndex() == maxIndex_ &&
           isRelativelyEqual(volb->GetMinCalibTime(), minCalibTime_) &&
           isRelativelyEqual(volb->GetMaxCalibTime(), maxCalibTime_) &&
           volb->GetIgnoreIndexRange() == ignoreIndexRange_ &&
           isRelativelyEqual(volb->GetParentMass(), parentMass_) &&
           isRelativelyEqual(volb->GetMinArg(), minCalibTime_) &&
           isRelativelyEqual(volb->GetMaxArg(), maxCalibTime_);
}

std::string CalibrationPolynomialVOLB1::ToString() const {
    std::ostringstream out;
    out << "CalibrationPolynomialVOLB1[ \n";
    out << "\t\tPolynomial coefficients[";
    out << detail::listDefault(coefficients_, ",");
    out << "]\n";
    out << "\t\tVOLB coefficients[";
    out << detail::listDefault(volbCoefficients_, ",");
    out << "] \n";
    out << "\t\tCalibration parent mass = " << calibrationParentMass_ << ", calib time range = ["
        << minCalibTime_ << ',' << maxCalibTime_ << "]\n";
    out << "\t\tidx range = [" << minIndex_ << ',' << maxIndex_ << "] ignore? "
        << (ignoreIndexRange_ ? "yes" : "no") << '\n';
    out << "\t\tparent mass = " << parentMass_ << ", correction time  = " << correctionTime_
        << ", volb time = " << volbTime_ << '\n';
    out << "\t]\n";
    return out.str();
}

void CalibrationPolynomialVOLB1::Serialize(std::string& /*text*/) const {}

// Consumes nothing and gives the whole text back, the counterpart of Serialize(), which writes
// nothing.
std::string CalibrationPolynomialVOLB1::Deserialize(const std::string& text) {
    return text;
}

}  // namespace qorv::calibration::Transformation
