/*
 * Stores a polynomial's coefficients with c0, c2, a global mass range, a parent mass and an
 * argument range, and converts them to and from a QPX text block. The block format itself lives in
 * the detail helpers; this class moves data between the block and its members. Deserialize
 * replaces the whole state, so nothing of the former polynomial remains after it succeeds.
 */
#include "qorv/calibration/Transformation/CalibrationPolynomialQPX.hpp"

#include <exception>
#include <sstream>
#include <utility>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/PlainException.hpp"
#include "qorv/calibration/RelativeEquality.hpp"
#include "serialization/TextForm.hpp"
#include "transformation/serialization/qpx/QPXBlock.hpp"

namespace qorv::calibration::Transformation {

CalibrationPolynomialQPX::CalibrationPolynomialQPX(const std::vector<double>& coefficients,
                                                   double c0, double c2, double minMass,
                                                   double maxMass)
    : coefficients_(coefficients), c0_(c0), c2_(c2), minMass_(minMass), maxMass_(maxMass) {}

std::unique_ptr<ICloneable> CalibrationPolynomialQPX::Clone() const {
    return std::make_unique<CalibrationPolynomialQPX>(*this);
}

bool CalibrationPolynomialQPX::IsEqual(ICalibrationPolynomialPtr other) const {
    const auto qpx = boost::dynamic_pointer_cast<ICalibrationPolynomialQPX>(other);
    // The scalars are compared within a relative tolerance but the coefficient vectors exactly, so
    // a difference in the last bit of one coefficient makes the polynomials unequal.
    return qpx && isRelativelyEqual(qpx->GetC0(), c0_) && isRelativelyEqual(qpx->GetC2(), c2_) &&
           isRelativelyEqual(qpx->GetMinMass(), minMass_) &&
           isRelativelyEqual(qpx->GetMaxMass(), maxMass_) &&
           isRelativelyEqual(qpx->GetParentMass(), parentMass_) &&
           isRelativelyEqual(qpx->GetMinArg(), minArg_) &&
           isRelativelyEqual(qpx->GetMaxArg(), maxArg_) && qpx->GetOrder() == GetOrder() &&
           qpx->GetCoefficients() == coefficients_;
}

std::string CalibrationPolynomialQPX::ToString() const {
    std::ostringstream out;
    out << "\tCalibrationPolynomialQPX[ \n"
        << "\t\tc0 = " << c0_ << ", c2 = " << c2_ << ", global mass range = [" << minMass_ << ","
        << maxMass_ << "]\n"
        << "\t\tparent mass = " << parentMass_ << ", arg range = [" << minArg_ << "," << maxArg_
        << "]\n"
        << "\t\torder = " << GetOrder() << ", coefficients = ("
        << detail::joinDefault(coefficients_, ",") << ")\n"
        << "\t] \n";
    return out.str();
}

int CalibrationPolynomialQPX::GetOrder() const {
    // Three coefficients give order 2 and an empty vector gives -1. The size is cast before the
    // subtraction because an unsigned 0 - 1 would wrap around.
    return static_cast<int>(coefficients_.size()) - 1;
}

void CalibrationPolynomialQPX::SetCoefficients(const std::vector<double>& coefficients) {
    try {
        // Copying may fail for lack of memory; the handler passes on just the message, in a
        // PlainException.
        coefficients_ = coefficients;
    } catch (const std::exception& error) {
        throw PlainException(error.what());
    }
}

void CalibrationPolynomialQPX::Serialize(std::string& text) const {
    // The block is built in a stream of its own and then appended, so what the caller already has
    // in the text is kept.
    std::ostringstream out;
    detail::writeQPXBlock(out, this, false);  // the polynomial keeps no use flag
    text += out.str();
}

std::string CalibrationPolynomialQPX::Deserialize(const std::string& text) {
    std::istringstream in(text);
    bool useQpx = false;  // the polynomial keeps no use flag
    // The block is read as deserializeFromStringQPX reads it; its data is taken over also for
    // order 0 (one coefficient, or none), for which that reader gives no polynomial, so that
    // every text this class writes reads back to an equal object.
    detail::QPXBlock block = detail::readQPXBlock(in, useQpx);
    // Members change only after the block has been read, so an exception from the reader leaves
    // this object as it was.
    coefficients_ = std::move(block.coefficients);
    // These three are reset, not taken from the block, so that an object used before does not keep
    // its old parent mass and argument range.
    parentMass_ = 0.0;
    minArg_ = 0.0;
    maxArg_ = 0.0;
    c0_ = block.c0;
    c2_ = block.c2;
    minMass_ = block.minMass;
    maxMass_ = block.maxMass;
    std::string rest;
    // Returns what follows the block up to the next line break, without the break itself; the
    // result is empty when nothing is left.
    std::getline(in, rest);
    return rest;
}

}  // namespace qorv::calibration::Transformation
