/*
 * Attaches temperature-compensation data to a time-of-flight calibration, reads it back and
 * applies it to new temperatures. Adding builds a new calibration around compensated TOF1 or TOF2
 * constants, reaching through a QPX decorator in the TOF1 case. Performing first reads the stored
 * data and hands it to a CalibrationTemperatureCompensator as the reference state, then writes the
 * new temperatures and replaces the caller's pointer by the compensated result.
 */
#include "qorv/calibration/TemperatureCompensationInfo.hpp"

#include <stdexcept>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/CalibrationTypes.hpp"
#include "qorv/calibration/Clone.hpp"
#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF1.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF2.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTemperatureCompensation.hpp"
#include "qorv/calibration/ICalibrationTransformatorDecorator.hpp"
#include "qorv/calibration/ICalibrationTransformatorQPX.hpp"
#include "qorv/calibration/TemperatureCompensation/CalibrationTemperatureCompensator.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorFactory.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::calibration {

namespace {

using TemperatureCompensated = ICalibrationConstantsFunctionalTemperatureCompensation;

// Marked noreturn so that callers may go on without a return or a null test after it, as the
// default branch of the switch does.
[[noreturn]] void raiseNotSupported() {
    QORV_RAISE_TRACED(std::runtime_error("Non-supported strategy."));
}

const ICalibrationTransformator& require(const ICalibrationTransformator* transformator,
                                         const char* function) {
    if (transformator == nullptr) {
        QORV_RAISE_TRACED(std::invalid_argument(std::string(function) + ": no transformator"));
    }
    return *transformator;
}

// Missing constants raise here, so a dynamic cast on the result can fail only because of the
// constants' type.
ICalibrationConstantsFunctionalPtr requireFunctional(const ICalibrationTransformator& transformator,
                                                     const char* function) {
    ICalibrationConstantsFunctionalPtr functional = transformator.GetFunctionalConstants();
    if (!functional) {
        QORV_RAISE_TRACED(std::invalid_argument(std::string(function) +
                                                ": transformator holds no functional constants"));
    }
    return functional;
}

// Constants that are not TOF1 end in the non-supported error, even if the calibration type said
// TOF1. The coefficients stay as they are; info adds temperatures, factors and mode.
ICalibrationConstantsFunctionalPtr compensatedTof1(const ICalibrationConstantsFunctionalPtr& f,
                                                   const TemperatureCompensationInfo& info) {
    const auto tof1 = boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF1>(f);
    if (!tof1) {
        raiseNotSupported();
    }
    // The stored coefficients, not the computation view's a1.
    return Constants::createConstantsFunctionalTof1TemperatureCompensation(
        tof1->GetC0(), tof1->GetC1(), tof1->GetC2(), info.temperatures, info.correctionFactors,
        info.mode);
}

// Works like compensatedTof1, but carries five coefficients, c3 and c4 included.
ICalibrationConstantsFunctionalPtr compensatedTof2(const ICalibrationConstantsFunctionalPtr& f,
                                                   const TemperatureCompensationInfo& info) {
    const auto tof2 = boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF2>(f);
    if (!tof2) {
        raiseNotSupported();
    }
    return Constants::createConstantsFunctionalTof2TemperatureCompensation(
        tof2->GetC0(), tof2->GetC1(), tof2->GetC2(), tof2->GetC3(), tof2->GetC4(),
        info.temperatures, info.correctionFactors, info.mode);
}

}  // namespace

// Raises invalid_argument for a missing calibration or missing constants, and runtime_error for
// one that is already compensated, another decorator, a type outside TOF1 and TOF2, or TOF2 inside
// QPX.
ICalibrationTransformatorPtr addTemperatureCompensationInfo(
    const ICalibrationTransformatorConstPtr& transformator,
    const TemperatureCompensationInfo& info) {
    constexpr const char* kFunction = "addTemperatureCompensationInfo";
    const ICalibrationTransformator& given = require(transformator.get(), kFunction);
    // Refusing a second round keeps existing temperatures and factors from being silently
    // replaced.
    if (boost::dynamic_pointer_cast<TemperatureCompensated>(requireFunctional(given, kFunction))) {
        QORV_RAISE_TRACED(std::runtime_error("Already contains temp-comp info."));
    }
    const auto* qpx = dynamic_cast<const ICalibrationTransformatorQPX*>(&given);
    // Another decorator would be lost in the rebuilt calibration: refuse it.
    if (qpx == nullptr && dynamic_cast<const ICalibrationTransformatorDecorator*>(&given)) {
        raiseNotSupported();
    }
    // Type, physical constants and coefficients come from the calibration inside QPX, since that
    // is the one to be compensated.
    const ICalibrationTransformator& base =
        qpx != nullptr ? require(qpx->GetDecoratedTransformator(), kFunction) : given;
    const Transformation::CalibrationTransformatorFactory factory;

    switch (base.GetCalibrationType()) {
        case CalibrationTypes::TOF1:
        case CalibrationTypes::TOF1TemperatureCompensation: {
            const ICalibrationConstantsFunctionalPtr compensated =
                compensatedTof1(requireFunctional(base, kFunction), info);
            if (qpx == nullptr) {
                return factory.createTransformator(compensated, base.GetPhysicalConstants());
            }
            // Cloning the QPX object keeps the decorator around the calibration, which a new one
            // from the factory would lack. Inside the clone the functional constants are
            // exchanged.
            boost::shared_ptr<ICalibrationTransformatorQPX> result(
                clone<ICalibrationTransformatorQPX>(*qpx));
            result->GetDecoratedTransformator()->SetFunctionalConstants(compensated);
            return result;
        }
        case CalibrationTypes::TOF2:
        case CalibrationTypes::TOF2TemperatureCompensation: {
            if (qpx != nullptr) {
                QORV_RAISE_TRACED(std::runtime_error("TOF2+QPX not supported."));
            }
            const ICalibrationConstantsFunctionalPtr functional =
                requireFunctional(base, kFunction);
            const ICalibrationConstantsPhysicalPtr physical = base.GetPhysicalConstants();
            return factory.createTransformator(compensatedTof2(functional, info), physical);
        }
        default:
            raiseNotSupported();
    }
}

// A default-constructed info is returned both for constants without compensation and for mode 0,
// so mode 0 hides temperatures and factors even if the constants hold some.
TemperatureCompensationInfo getTemperatureCompensationInfo(
    const ICalibrationTransformator& transformator) {
    const auto constants =
        boost::dynamic_pointer_cast<TemperatureCompensated>(transformator.GetFunctionalConstants());
    if (!constants) {
        return {};
    }
    const int mode = constants->GetCompensationMode();
    if (mode == 0) {
        return {};
    }
    TemperatureCompensationInfo info;
    info.mode = TemperatureCompensated::compensationModeFromInt(mode);
    info.correctionFactors = constants->GetCorrectionFactors();
    info.temperatures = constants->GetTemperatures();
    return info;
}

void performTemperatureCompensation(ICalibrationTransformatorPtr& transformator,
                                    const std::vector<double>& temperatures) {
    const ICalibrationTransformator& target =
        require(transformator.get(), "performTemperatureCompensation");
    // Must be read before SetTemperatures below. With stored temperatures {25} and new ones {30},
    // info keeps 25 as the reference temperature while the constants move on to 30; read later, it
    // would yield 30 for both.
    const TemperatureCompensationInfo info = getTemperatureCompensationInfo(target);

    TemperatureCompensation::CalibrationTemperatureCompensator compensator;
    compensator.SetReferenceTransformator(transformator);
    compensator.SetTemperatureFactors(info.correctionFactors);
    compensator.SetReferenceTemperatures(info.temperatures);

    const auto constants =
        boost::dynamic_pointer_cast<TemperatureCompensated>(target.GetFunctionalConstants());
    if (!constants) {
        QORV_RAISE_TRACED(std::invalid_argument(
            "reference transformator lacks temperature-compensation functional constants"));
    }
    constants->SetTemperatures(temperatures);
    transformator->SetFunctionalConstants(constants);
    // Measured and reference come from the same calibration here. What separates them is the
    // temperatures: the new ones in the constants, the old ones in the compensator.
    ICalibrationTransformatorPtr compensated = compensator.Compensate(transformator);
    transformator = std::move(compensated);
}

}  // namespace qorv::calibration
