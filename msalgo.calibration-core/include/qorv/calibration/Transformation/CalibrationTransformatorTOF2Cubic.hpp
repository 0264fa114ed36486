#pragma once

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/Transformation/TimeOfFlightTransformator.hpp"
#include "qorv/calibration/Transformation/policies/RMCubic.hpp"
#include "qorv/calibration/Transformation/policies/RMShift.hpp"
#include "qorv/logging/Logger.hpp"

namespace qorv::calibration::Transformation {

// TOF2 model t(s) = c0 + B s + c2 s^2 + c3 s^3 with s = sqrt(m + c4) and B = sqrt(1e12 / c1).
// Raw to mass is fast and approximate (quadratic estimate, two fixed-slope Newton steps); the
// mass ranges use the exact inversion through the roots of the cubic. Raw to mass raises the
// plain std::logic_error "complex valued solution ..." where the quadratic estimate has no real
// root. The range operations log at TRACE (one WARN) on
// "qorv.calibration_core.CalibrationTransformatorTOF2Cubic".
class CalibrationTransformatorTOF2Cubic final
    : public TimeOfFlightTransformator<CalibrationTransformatorTOF2Cubic,
                                       RMShift<RMCubic<SquareRoot>>, detail::TOF2Family, 3> {
  public:
    static constexpr const char* kTextName = "CalibrationTransformatorTOF2Cubic";

    // Clones of both constants; empty pointers leave them unset. Constants without the views
    // the policies read raise std::invalid_argument (located, traced).
    CalibrationTransformatorTOF2Cubic(ICalibrationConstantsFunctionalTOF2Ptr functional,
                                      ICalibrationConstantsPhysicalTOFPtr physical);
    CalibrationTransformatorTOF2Cubic(const CalibrationTransformatorTOF2Cubic& other);

    // The range around m0 on which the cubic flight time rises.
    MassRange monotonicMassRange(double m0) const override;
    // The range around massInside on which the time rises, the quadratic approximation agrees
    // and the fast inverse reproduces every mass within acceptableError (0: no round-trip
    // check). (0, 0) when the approximate and exact time ranges do not overlap.
    MassRange usableMassRange(double massInside, double acceptableError) const override;

    // The mass in [low, high] of flight time t through the real roots of the cubic; a time that
    // round-off pushed outside gives the nearer end. Raises std::runtime_error (located,
    // traced) when the cubic is below order 2 or the root finder fails.
    double exactRawToMass(double t, double low, double high) const;
    // The monotonic range of the quadratic approximation intersected with that of the cubic
    // (a high end below the low end is raised to it).
    MassRange getUsableMonotonicMassRange(double m0) const;
    // The flight times of a mass range by the quadratic approximation and exactly, intersected.
    MassRange getUsableMonotonicTimeRange(const MassRange& massRange) const;

  private:
    struct Coefficients {
        double c0, c1, c2, c3, c4, b;
    };
    // From the object's functional constants, which must be TOF2 constants.
    Coefficients coefficients() const;

    logging::Logger log_;
};

}  // namespace qorv::calibration::Transformation
