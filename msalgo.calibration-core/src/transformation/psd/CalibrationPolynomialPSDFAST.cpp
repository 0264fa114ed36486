/*
 * Derives polynomial coefficients from the SPC and OCP coefficient lists, the segment voltage and
 * the ratio of parent to calibration mass, and keeps the result for copying, comparing, printing
 * and serializing. GetCoefficients computes afresh and replaces the kept list, although it is
 * const; the other readers take the kept list through keptCoefficients. A mutex guards that list
 * alone, and it is not held during the computation.
 */
#include "qorv/calibration/Transformation/CalibrationPolynomialPSDFAST.hpp"

#include <cmath>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include <boost/pointer_cast.hpp>

#include "qorv/diag/Raise.hpp"
#include "serialization/TextForm.hpp"

namespace qorv::calibration::Transformation {

namespace {

// More than the 17 significant digits that bring any double back exactly from text.
constexpr int kScalarDigits = 18;
constexpr int kVectorDigits = 16;
constexpr const char* kVectorTag = "V1.0VectorDouble ";
// USegment enters the segment term in thousandths.
constexpr double kSegmentScale = 1000.0;
// Inverse of kSegmentScale: takes the sum back out of thousandths.
constexpr double kSegmentSumScale = 0.001;

// The vector text form at 16 significant digits.
void writeVector(std::ostream& out, const std::vector<double>& values) {
    // The count precedes the values, and each item ends in a space: {1.5, 2} becomes
    // "V1.0VectorDouble 2 1.5 2 ". The precision is that of the stream, so callers have to set it
    // beforehand.
    out << kVectorTag << values.size() << ' ';
    for (const double value : values) {
        out << value << ' ';
    }
}

}  // namespace

CalibrationPolynomialPSDFAST::CalibrationPolynomialPSDFAST(
    const std::vector<double>& spcCoefficients, const std::vector<double>& ocpCoefficients,
    double uRefFull, double uSegment, double parentMass, double calibrationMass, double minArg,
    double maxArg)
    : parentMass_(parentMass),
      minArg_(minArg),
      maxArg_(maxArg),
      spcCoefficients_(spcCoefficients),
      ocpCoefficients_(ocpCoefficients),
      calibrationMass_(calibrationMass),
      uRefFull_(uRefFull),
      uSegment_(uSegment) {
    // Reads the members initialized above, so it has to stay in the body. Lists of different
    // length make the construction fail.
    ComputePolynomialCoefficients(coefficients_);
}

// Takes over the kept coefficients under the other object's lock instead of computing them again;
// the copy gets a mutex of its own.
CalibrationPolynomialPSDFAST::CalibrationPolynomialPSDFAST(
    const CalibrationPolynomialPSDFAST& other)
    : parentMass_(other.parentMass_),
      minArg_(other.minArg_),
      maxArg_(other.maxArg_),
      spcCoefficients_(other.spcCoefficients_),
      ocpCoefficients_(other.ocpCoefficients_),
      coefficients_(other.keptCoefficients()),
      calibrationMass_(other.calibrationMass_),
      uRefFull_(other.uRefFull_),
      uSegment_(other.uSegment_) {}

std::unique_ptr<ICloneable> CalibrationPolynomialPSDFAST::Clone() const {
    return std::make_unique<CalibrationPolynomialPSDFAST>(*this);
}

void CalibrationPolynomialPSDFAST::ComputePolynomialCoefficients(
    std::vector<double>& coefficients) const {
    const std::size_t n = spcCoefficients_.size();
    if (n != ocpCoefficients_.size()) {
        QORV_RAISE_TRACED(std::invalid_argument(
            "CalibrationPolynomialPSDFAST::ComputePolynomialCoefficients: Number of SPC and OCP "
            "coefficients differ"));
    }
    // Happens after the length check, so a mismatch leaves the caller's vector as it was.
    coefficients.clear();
    coefficients.reserve(n);
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // The exponent grows by one half per coefficient. With USegment = 0.004 the base is 4, so
        // OCP coefficients {1, 2} give 1 * 1 + 2 * 2 = 5, and segment becomes 0.005 + 0.004 =
        // 0.009.
        sum +=
            ocpCoefficients_[i] * std::pow(kSegmentScale * uSegment_, static_cast<double>(i) * 0.5);
    }
    const double segment = sum * kSegmentSumScale + uSegment_;
    for (std::size_t i = 0; i < n; ++i) {
        // The power of the mass ratio falls by one half per coefficient: a ratio of 4 scales the
        // first four by 4, 2, 1 and 0.5. Two empty lists give an empty result.
        coefficients.push_back(
            std::pow(parentMass_ / calibrationMass_, 1.0 - static_cast<double>(i) * 0.5) *
            (segment * spcCoefficients_[i]));
    }
}

std::vector<double> CalibrationPolynomialPSDFAST::GetCoefficients() const {
    std::vector<double> computed;
    ComputePolynomialCoefficients(computed);
    const std::lock_guard<std::mutex> lock(coefficientsMutex_);
    // Store a copy and return the local, so the result needs no second read of the shared list.
    coefficients_ = computed;
    return computed;
}

std::vector<double> CalibrationPolynomialPSDFAST::keptCoefficients() const {
    const std::lock_guard<std::mutex> lock(coefficientsMutex_);
    return coefficients_;
}

bool CalibrationPolynomialPSDFAST::IsEqual(ICalibrationPolynomialPtr other) const {
    const auto fast = boost::dynamic_pointer_cast<ICalibrationPolynomialPSDFAST>(other);
    if (!fast) {
        return false;
    }
    // Exact comparison, so a NaN in one of these makes an object unequal even to itself. The
    // calibration mass is not compared here; it counts through the coefficients below.
    if (!(fast->GetParentMass() == parentMass_ && fast->GetMinArg() == minArg_ &&
          fast->GetMaxArg() == maxArg_ && fast->GetURefFull() == uRefFull_ &&
          fast->GetUSegment() == uSegment_ && fast->GetPSDMode() == GetPSDMode())) {
        return false;
    }
    // Theirs first, without holding our lock: `other` may be this very object.
    const std::vector<double> theirs = fast->GetCoefficients();
    return keptCoefficients() == theirs && fast->GetSPCCoefficients() == spcCoefficients_ &&
           fast->GetOCPCoefficients() == ocpCoefficients_;
}

std::string CalibrationPolynomialPSDFAST::ToString() const {
    std::ostringstream out;
    out << "CalibrationPolynomialPSDFAST[ " << std::endl;
    out << "\t\tPolynomial coefficients[";
    out << detail::listDefault(keptCoefficients(), ",");
    out << "]" << std::endl;
    out << "\t\tSPC coefficients[";
    out << detail::listDefault(spcCoefficients_, ",");
    out << "] " << std::endl;
    out << "\t\tOCP coefficients[";
    out << detail::listDefault(ocpCoefficients_, ",");
    out << "] " << std::endl;
    out << "\t\tCalibration mass = " << calibrationMass_ << ", parent mass = " << parentMass_
        << std::endl;
    out << "\t\tURefFull = " << uRefFull_ << ", USegment = " << uSegment_ << std::endl;
    out << "\t\tminArg = " << minArg_ << ", maxArg = " << maxArg_ << std::endl;
    out << "\t]" << std::endl;
    return out.str();
}

void CalibrationPolynomialPSDFAST::Serialize(std::string& text) const {
    std::ostringstream out;
    out.precision(kScalarDigits);
    // The order of this list is the order of the fields in the text.
    for (const double value : {GetURefFull(), GetUSegment(), GetParentMass(), GetCalibrationMass(),
                               GetMinArg(), GetMaxArg()}) {
        out << value << ' ';
    }
    // Has to come after the scalars and before the vectors, as writeVector sets no precision.
    out.precision(kVectorDigits);
    writeVector(out, keptCoefficients());
    // An empty vector still writes its tag and a count of 0, which keeps the number of vectors in
    // the text at four.
    writeVector(out, {});
    writeVector(out, spcCoefficients_);
    writeVector(out, ocpCoefficients_);
    text += out.str();
}

std::string CalibrationPolynomialPSDFAST::Deserialize(const std::string& text) {
    return text;
}

}  // namespace qorv::calibration::Transformation
