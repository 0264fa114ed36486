/*
 * Assembles VOLB and PSD calibrations from plain fields with usable defaults. A test changes the
 * fields it cares about and then calls make, which builds a new polynomial from their current
 * values and joins it with a base calibration. For PSD, referenceMass evaluates the polynomial
 * separately from the library classes, so results can be compared with it.
 */
#pragma once

// VOLB and PSD fragment-ion calibrations over time-of-flight bases, and an independent
// long-double evaluation of the PSD polynomial.

#include <cmath>
#include <cstdint>
#include <vector>

#include <boost/make_shared.hpp>

#include "qorv/calibration/Transformation/CalibrationPolynomialPSDFAST.hpp"
#include "qorv/calibration/Transformation/CalibrationPolynomialVOLB1.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorFactory.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorPSD.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorVOLB1.hpp"

namespace qorv::calibration::testing {

// A time-of-flight base whose raw time is the index itself (time delay 0, time base 1).
inline ICalibrationTransformatorPtr makeIdentityRawBase() {
    return Transformation::CalibrationTransformatorFactory().createTransformatorTof(0.0, 1.0, 0.0,
                                                                                    1.0, 0.0);
}

// The setup only holds values: a change to a field after make does not reach the calibration
// already built.
struct VolbSetup {
    std::vector<double> volbCoefficients{0.0, 0.0, 1.0};
    double calibrationParentMass = 500.0;
    double parentMass = 500.0;
    // Under the default base the raw time equals the index, so the limits 100 and 10000 in time
    // and in index mark the same points. A test with another base has to choose both pairs to fit
    // it.
    double minCalibTime = 100.0;
    double maxCalibTime = 10000.0;
    std::int32_t minIndex = 100;
    std::int32_t maxIndex = 10000;
    double correctionTime = 50.0;
    double volbTime = 7.5;
    bool ignoreIndexRange = false;

    boost::shared_ptr<Transformation::CalibrationPolynomialVOLB1> polynomial() const {
        auto p = boost::make_shared<Transformation::CalibrationPolynomialVOLB1>();
        p->SetVolbCoefficients(volbCoefficients);
        p->SetCalibrationParentMass(calibrationParentMass);
        p->SetParentMass(parentMass);
        p->SetMinCalibTime(minCalibTime);
        p->SetMaxCalibTime(maxCalibTime);
        p->SetMinIndex(minIndex);
        p->SetMaxIndex(maxIndex);
        p->SetCorrectionTime(correctionTime);
        p->SetVolbTime(volbTime);
        p->SetIgnoreIndexRange(ignoreIndexRange);
        return p;
    }

    boost::shared_ptr<Transformation::CalibrationTransformatorVOLB1> make(
        const ICalibrationTransformatorPtr& base = makeIdentityRawBase()) const {
        return boost::make_shared<Transformation::CalibrationTransformatorVOLB1>(polynomial(),
                                                                                 base);
    }
};

// Realistic time-of-flight constants (flight times in ps, 100 ps per index) under the PSD
// decorations: apparent masses of about 100 to 4000 Da over indices 0 to 1.1 million.
inline ICalibrationTransformatorPtr makePsdBase() {
    return Transformation::CalibrationTransformatorFactory().createTransformatorTof(
        2.0e4, 100.0, 1.5e4, 0.25, 1e-3);
}

struct PsdSetup {
    std::vector<double> spc{0.5, 0.01, 1.0};
    std::vector<double> ocp{0.1, 0.2, 0.3};
    double uRefFull = 0.0;
    double uSegment = 2.0;
    double parentMass = 600.0;
    double calibrationMass = 500.0;
    double minArg = 2.0e5;
    double maxArg = 9.0e5;

    boost::shared_ptr<Transformation::CalibrationPolynomialPSDFAST> polynomial() const {
        return boost::make_shared<Transformation::CalibrationPolynomialPSDFAST>(
            spc, ocp, uRefFull, uSegment, parentMass, calibrationMass, minArg, maxArg);
    }

    boost::shared_ptr<Transformation::CalibrationTransformatorPSD> make(
        const ICalibrationTransformatorPtr& base = makePsdBase()) const {
        return boost::make_shared<Transformation::CalibrationTransformatorPSD>(base, polynomial());
    }

    // The coefficients by the defining formula, in long double.
    std::vector<long double> referenceCoefficients() const {
        // With the defaults the terms are 0.1, 0.2 * sqrt(2000) and 0.3 * 2000, in sum about
        // 609.04; the segment value becomes 0.60904 + 2 = 2.60904. The half powers need uSegment
        // >= 0.
        long double sum = 0;
        for (std::size_t i = 0; i < ocp.size(); ++i) {
            sum += ocp[i] * std::pow(1000.0L * uSegment, 0.5L * static_cast<long double>(i));
        }
        const long double segment = sum * 0.001L + uSegment;
        std::vector<long double> c;
        for (std::size_t i = 0; i < spc.size(); ++i) {
            // The exponent falls by a half per coefficient: 1, 0.5, 0. With 600 / 500 = 1.2, the
            // first is 1.2 * 2.60904 * 0.5, about 1.565, and the third does not depend on the mass
            // ratio at all. The cast comes before the division so that the quotient has long
            // double precision.
            c.push_back(std::pow(static_cast<long double>(parentMass) / calibrationMass,
                                 1.0L - 0.5L * static_cast<long double>(i)) *
                        segment * spc[i]);
        }
        return c;
    }

    // M(x) = sum of c_k x^(k/2), in long double.
    long double referenceMass(long double x) const {
        const std::vector<long double> c = referenceCoefficients();
        long double value = 0;
        for (std::size_t k = 0; k < c.size(); ++k) {
            value += c[k] * std::pow(x, 0.5L * static_cast<long double>(k));
        }
        return value;
    }
};

}  // namespace qorv::calibration::testing
