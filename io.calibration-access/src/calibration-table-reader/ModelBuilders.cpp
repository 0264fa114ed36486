/*
 * Turns one database row into a calibration transformator, with a separate builder for each stored
 * model. The model's values begin at column k and sit at fixed offsets from it, so a wrong k
 * yields a wrong calibration rather than an error. Each builder reads its columns through two
 * small helpers, packs them into constants or a ramp, and picks the transformator class, in some
 * models by whether a higher coefficient is zero. The time-of-flight builders also need a delay
 * and time base from the caller. Nothing is kept between calls, and the row is never advanced.
 */
#include "qorv/io/calibration/ModelBuilders.hpp"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/numeric/conversion/cast.hpp>

#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/Transformation/CalibrationPolynomialQPX.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorFTMS.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorQPX.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Cubic.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOFQuadratic.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTravine.hpp"
#include "qorv/calibration/ravo/Transformation.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/io/calibration/CorruptDataError.hpp"

namespace qorv::io::calibration {

namespace constants = qorv::calibration::Constants;
namespace transformation = qorv::calibration::Transformation;
using qorv::calibration::ICalibrationTransformatorPtr;

namespace {

constexpr int kTofValueCount = 5;
// Seven fixed values fill k to k + 6, so the count follows at k + 7 and the list of variable
// length starts right behind it.
constexpr int kQpxCountOffset = 7;
constexpr int kQpxFirstCoefficientOffset = 8;
constexpr std::uint16_t kSupportedRampDegree = 1;

// NULL comes back as 0.0, so the builders that choose a model by comparing with 0.0 treat a
// missing coefficient like a stored zero.
double real(const CppSQLite3Query& row, int column) {
    return row.getFloatField(column, 0.0);
}

// Integers are read in full and checked before they are narrowed, so that a stored value beyond
// the target type fails instead of being cut to its low bits.
template <class T>
T integer(const CppSQLite3Query& row, int column) {
    // For uint16_t, 65535 passes, while 65536 and -1 make numeric_cast throw an exception derived
    // from boost::numeric::bad_numeric_cast.
    return boost::numeric_cast<T>(row.getInt64Field(column, 0));
}

// A time base of 0 would map every index to one raw value, and a NULL time base reads as 0.
void checkTimeBase(double timeBase) {
    // NaN compares unequal to 0.0, so it takes the isfinite test to stop it, along with the
    // infinities.
    if (timeBase == 0.0 || !std::isfinite(timeBase)) {
        QORV_RAISE_TRACED(CorruptDataError("Digitizer time base is 0 or not finite."));
    }
}

// Serves both as the complete plain TOF model and as the base layer of the QPX model. It doesn't
// check the time base itself, so callers run checkTimeBase first.
ICalibrationTransformatorPtr tofQuadratic(double c0, double c1, double c2, double timeDelay,
                                          double timeBase) {
    return boost::make_shared<transformation::CalibrationTransformatorTOFQuadratic>(
        constants::createConstantsFunctionalTof1(c0, c1, c2),
        constants::createConstantsPhysicalTof(timeDelay, timeBase));
}

}  // namespace

ICalibrationTransformatorPtr getMzTrafoTof(CppSQLite3Query& row, int k, double timeDelay,
                                           double timeBase) {
    checkTimeBase(timeBase);
    double c[kTofValueCount];
    for (int i = 0; i < kTofValueCount; ++i) {
        c[i] = real(row, k + i);
    }
    // The values 313.5, 157000, 0, 0, 0 give the quadratic model. A nonzero value in either of the
    // last two, however small, selects the cubic class with all five.
    if (c[3] == 0.0 && c[4] == 0.0) {
        return tofQuadratic(c[0], c[1], c[2], timeDelay, timeBase);
    }
    return boost::make_shared<transformation::CalibrationTransformatorTOF2Cubic>(
        constants::createConstantsFunctionalTof2(c[0], c[1], c[2], c[3], c[4]),
        constants::createConstantsPhysicalTof(timeDelay, timeBase));
}

// Builds two layers: a quadratic TOF transformator from the first three columns, and a polynomial
// with its own c0, c2 and mass limits that is combined with it.
ICalibrationTransformatorPtr getMzTrafoTofQpx(CppSQLite3Query& row, int k, double timeDelay,
                                              double timeBase) {
    checkTimeBase(timeBase);
    const ICalibrationTransformatorPtr base =
        tofQuadratic(real(row, k), real(row, k + 1), real(row, k + 2), timeDelay, timeBase);
    const double c0 = real(row, k + 3);
    const double c2 = real(row, k + 4);
    const double minMass = real(row, k + 5);
    const double maxMass = real(row, k + 6);
    // The count stays in 64 bits until it has been compared, so a huge stored value can't shrink
    // to a plausible one. NULL gives 0 and so an empty coefficient list.
    const std::int64_t count = row.getInt64Field(k + kQpxCountOffset, 0);
    const int first = k + kQpxFirstCoefficientOffset;
    // The count is bounded by the row itself before anything is allocated for it.
    const std::int64_t available = std::int64_t{row.numFields()} - first;
    // With k = 2 and a row of 13 fields, first is 10 and available is 3: a count of 3 reads
    // columns 10 to 12, a count of 4 is refused.
    if (count > available) {
        QORV_RAISE_TRACED(CorruptDataError("QPX coefficient count " + std::to_string(count) +
                                           " exceeds the " + std::to_string(available) +
                                           " columns of the row after it."));
    }
    std::vector<double> coefficients;
    for (int i = 0; i < count; ++i) {
        coefficients.push_back(real(row, first + i));
    }
    const auto polynomial = boost::make_shared<transformation::CalibrationPolynomialQPX>(
        coefficients, c0, c2, minMass, maxMass);
    return boost::make_shared<transformation::CalibrationTransformatorQPX>(base, polynomial);
}

ICalibrationTransformatorPtr getMzTrafoTravine(CppSQLite3Query& row, int k) {
    const double third = real(row, k + 2);
    const auto functional =
        constants::createConstantsFunctionalTrap(real(row, k), real(row, k + 1), third);
    const auto physical =
        constants::createConstantsPhysicalTrap(real(row, k + 3), real(row, k + 4));
    // The functional constants hold the third coefficient in both cases; its being exactly 0.0
    // decides only which class interprets them.
    if (third == 0.0) {
        return boost::make_shared<transformation::CalibrationTransformatorTravineLinear>(functional,
                                                                                         physical);
    }
    return boost::make_shared<transformation::CalibrationTransformatorTravineQuadratic>(functional,
                                                                                        physical);
}

// The columns don't follow the argument order: the two modes at k and k + 3 enclose the two
// functional values, and the physical constants come last, at k + 4 to k + 6.
ICalibrationTransformatorPtr getMzTrafoFtms04(CppSQLite3Query& row, int k) {
    const int calibMode = integer<int>(row, k);
    const int ftmsRawMode = integer<int>(row, k + 3);
    const auto physical = constants::createConstantsPhysicalFtms(real(row, k + 4), real(row, k + 5),
                                                                 integer<int>(row, k + 6));
    const auto functional = constants::createConstantsFunctionalFtms04(
        real(row, k + 1), real(row, k + 2), calibMode, ftmsRawMode);
    return boost::make_shared<transformation::CalibrationTransformatorFTMS04>(functional, physical);
}

// Has one more functional value than FTMS04, at k + 3, which moves the raw mode and the physical
// constants one column further.
ICalibrationTransformatorPtr getMzTrafoFtms1356(CppSQLite3Query& row, int k) {
    const int calibMode = integer<int>(row, k);
    const int ftmsRawMode = integer<int>(row, k + 4);
    const auto physical = constants::createConstantsPhysicalFtms(real(row, k + 5), real(row, k + 6),
                                                                 integer<int>(row, k + 7));
    const auto functional = constants::createConstantsFunctionalFtms1356(
        real(row, k + 1), real(row, k + 2), real(row, k + 3), calibMode, ftmsRawMode);
    return boost::make_shared<transformation::CalibrationTransformatorFTMS15>(functional, physical);
}

qorv::calibration::ravo::ILinearVoltageRampBasedTransformatorPtr getMobTrafoLvrT4T3(
    CppSQLite3Query& row, int k) {
    const auto ndelay = integer<std::uint16_t>(row, k);
    const auto ncycles = integer<std::uint16_t>(row, k + 1);
    const double vstart = real(row, k + 2);
    const double vend = real(row, k + 3);
    const double transitTime = real(row, k + 4);
    // The offsets below leave room for exactly two coefficients before vmin, which fits degree 1
    // only. A NULL degree reads as 0 and is refused as well.
    if (integer<std::uint16_t>(row, k + 5) != kSupportedRampDegree) {
        QORV_RAISE_TRACED(CorruptDataError("LVR: unsupported degree != 1."));
    }
    const double c0 = real(row, k + 6);
    const double c1 = real(row, k + 7);
    const double vmin = real(row, k + 8);
    const double vmax = real(row, k + 9);
    const qorv::calibration::ravo::LinearVoltageRamp ramp(ndelay, ncycles, vstart, vend);
    return qorv::calibration::ravo::createLinearVoltageRampBasedTransformator(ramp, transitTime, c0,
                                                                              c1, vmin, vmax);
}

}  // namespace qorv::io::calibration
