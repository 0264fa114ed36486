/*
 * Chooses and builds the mass transformation model that fits a set of calibration constants. The
 * general entry finds the family of the functional constants by dynamic casts, checks that the
 * physical constants belong to the same family and passes both to that family's creator, which
 * picks the concrete model from coefficients or mode. The overloads taking plain numbers build the
 * constants first and then use the same creators, or build the model directly. Decorated models
 * wrap such a base together with a polynomial. The code keeps no state between calls, and bad
 * combinations end in exceptions, not in empty pointers.
 */
#include "qorv/calibration/Transformation/CalibrationTransformatorFactory.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "qorv/calibration/Constants/CalibrationConstantsFunctionalFTMS04.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalFTMS1356.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalLinear.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTOF1.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTravine.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalFTMS.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalLinear.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalTOF.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalTravine.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalComputationQuadratic.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalFTMS.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalLinear.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF1.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF2.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTravine.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalFTMS.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalLinear.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalTOF.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalTravine.hpp"
#include "qorv/calibration/ICalibrationPolynomialPSD.hpp"
#include "qorv/calibration/ICalibrationPolynomialQPX.hpp"
#include "qorv/calibration/Transformation/CalibrationPolynomialPSDFAST.hpp"
#include "qorv/calibration/Transformation/CalibrationPolynomialVOLB1.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorFTMS.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorLinear.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorPSD.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorQPX.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Cubic.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Linear.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOF2Quadratic.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOFLinear.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTOFQuadratic.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorTravine.hpp"
#include "qorv/calibration/Transformation/CalibrationTransformatorVOLB1.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::calibration::Transformation {

namespace {

// A Travine model is linear while its quadratic term is below this fraction of the linear one.
constexpr double kTravineLinearRatio = 1e-9;
// Upper bound for the mode after its conversion to unsigned, so this one comparison also refuses
// negative modes.
constexpr unsigned kHighestIcrMode = 6;

// Gives an empty pointer when the object is of another family or is itself empty, which lets
// callers test both cases at once. A successful result shares ownership with `object`.
template <class T, class U>
boost::shared_ptr<T> as(const boost::shared_ptr<U>& object) {
    return boost::dynamic_pointer_cast<T>(object);
}

[[noreturn]] void raiseTypesDiffer() {
    QORV_RAISE_TRACED(std::invalid_argument(
        "CalibrationTransformatorFactory::createTransformator: invalid calibration constants: "
        "types differ"));
}

// The functional constants in the family a creator needs; `text` is the creator's refusal.
template <class T>
boost::shared_ptr<T> requireFunctional(const ICalibrationConstantsFunctionalPtr& functional,
                                       const char* text) {
    auto typed = as<T>(functional);
    // An empty `functional` also ends here, since casting it gives an empty pointer; it gets the
    // same text as a wrong family.
    if (!typed) {
        QORV_RAISE_TRACED(std::invalid_argument(text));
    }
    return typed;
}

// The physical constants in the family a model needs; another family is the mismatch the
// dispatch reports, also when a creator is called directly.
template <class T>
boost::shared_ptr<T> requirePhysical(const ICalibrationConstantsPhysicalPtr& physical) {
    auto typed = as<T>(physical);
    if (!typed) {
        raiseTypesDiffer();
    }
    return typed;
}

}  // namespace

// Builds the plain model through the family dispatch first, then hands it to the other overload
// for wrapping. Unsuitable constants are therefore reported before the polynomial is looked at.
ICalibrationTransformatorPtr CalibrationTransformatorFactory::createDecoratedTransformator(
    ICalibrationConstantsFunctionalPtr functional, ICalibrationConstantsPhysicalPtr physical,
    ICalibrationPolynomialPtr polynomial) const {
    return createDecoratedTransformator(createTransformator(functional, physical), polynomial);
}

// The polynomial's type alone selects the wrapper; `base` is passed on without a check here. QPX
// is tried first, so a polynomial that implements both interfaces would get the QPX wrapper.
ICalibrationTransformatorPtr CalibrationTransformatorFactory::createDecoratedTransformator(
    ICalibrationTransformatorPtr base, ICalibrationPolynomialPtr polynomial) const {
    if (const auto qpx = as<ICalibrationPolynomialQPX>(polynomial)) {
        return boost::make_shared<CalibrationTransformatorQPX>(base, qpx);
    }
    if (const auto psd = as<ICalibrationPolynomialPSD>(polynomial)) {
        return boost::make_shared<CalibrationTransformatorPSD>(base, psd);
    }
    // An empty polynomial arrives here too, because both casts fail on it. There is no fallback to
    // the undecorated base.
    QORV_RAISE_TRACED(std::invalid_argument(
        "CalibrationTransformatorFactory::createDecoratedTransformator: invalid transformator: "
        "type unknown"));
}

// The first matching family wins, so the order of the tests matters for constants that implement
// more than one of these interfaces. A new family needs its own branch here, with the matching
// physical check, besides its creator.
ICalibrationTransformatorPtr CalibrationTransformatorFactory::createTransformator(
    ICalibrationConstantsFunctionalPtr functional,
    ICalibrationConstantsPhysicalPtr physical) const {
    if (as<ICalibrationConstantsFunctionalTOF2>(functional)) {
        // Called just for its check: the result is dropped, and the creator casts again to get its
        // own typed pointer. A mismatch of the two halves is thus raised before the creator runs.
        requirePhysical<ICalibrationConstantsPhysicalTOF>(physical);
        return createTransformatorTof2(functional, physical);
    }
    if (as<ICalibrationConstantsFunctionalTOF1>(functional)) {
        requirePhysical<ICalibrationConstantsPhysicalTOF>(physical);
        return createTransformatorTof(functional, physical);
    }
    if (as<ICalibrationConstantsFunctionalFTMS>(functional)) {
        requirePhysical<ICalibrationConstantsPhysicalFTMS>(physical);
        return createTransformatorIcr(functional, physical);
    }
    if (as<ICalibrationConstantsFunctionalTravine>(functional)) {
        requirePhysical<ICalibrationConstantsPhysicalTravine>(physical);
        return createTransformatorTrap(functional, physical);
    }
    if (as<ICalibrationConstantsFunctionalLinear>(functional)) {
        requirePhysical<ICalibrationConstantsPhysicalLinear>(physical);
        return createTransformatorLinear(functional, physical);
    }
    // Reached when no family matched, which includes empty functional constants. The physical
    // constants have not been examined at this point.
    QORV_RAISE_TRACED(std::invalid_argument(
        "CalibrationTransformatorFactory::createTransformator: invalid transformator: type "
        "unknown"));
}

// Picks the smallest of three models that still covers the non-zero coefficients. With C4 = 0, C3
// = 1e-12 and C2 = 0 the cubic model is built, because C3 alone is enough; with C2 = 0.5 and the
// higher two at zero it is the quadratic one; with all three at zero it is the linear one.
ICalibrationTransformatorPtr CalibrationTransformatorFactory::createTransformatorTof2(
    ICalibrationConstantsFunctionalPtr functional,
    ICalibrationConstantsPhysicalPtr physical) const {
    const auto tof2 = requireFunctional<ICalibrationConstantsFunctionalTOF2>(
        functional,
        "qorv::calibration::Transformation::CalibrationTransformatorFactory::"
        "createTransformatorTof2: funcConsts is not of type "
        "ICalibrationConstantsFunctionalTOF2");
    const auto tof = requirePhysical<ICalibrationConstantsPhysicalTOF>(physical);
    // Exact comparisons: any non-zero term, NaN included, needs the richer model.
    if (tof2->GetC4() != 0.0 || tof2->GetC3() != 0.0) {
        return boost::make_shared<CalibrationTransformatorTOF2Cubic>(tof2, tof);
    }
    // C3 and C4 are known to be zero here, so C2 alone decides between the two remaining models.
    // Testing C2 earlier would drop the higher terms.
    if (tof2->GetC2() != 0.0) {
        return boost::make_shared<CalibrationTransformatorTOF2Quadratic>(tof2, tof);
    }
    return boost::make_shared<CalibrationTransformatorTOF2Linear>(tof2, tof);
}

ICalibrationTransformatorPtr CalibrationTransformatorFactory::createTransformatorTof(
    ICalibrationConstantsFunctionalPtr functional,
    ICalibrationConstantsPhysicalPtr physical) const {
    const auto tof1 = requireFunctional<ICalibrationConstantsFunctionalTOF1>(
        functional,
        "qorv::calibration::Transformation::CalibrationTransformatorFactory::"
        "createTransformatorTof: funcConsts is not of type "
        "ICalibrationConstantsFunctionalTOF1");
    const auto tof = requirePhysical<ICalibrationConstantsPhysicalTOF>(physical);
    // Exact comparison again: negative zero counts as zero and gives the linear model, while a
    // tiny value or NaN gives the quadratic one.
    if (tof1->GetC2() == 0.0) {
        return boost::make_shared<CalibrationTransformatorTOFLinear>(tof1, tof);
    }
    return boost::make_shared<CalibrationTransformatorTOFQuadratic>(tof1, tof);
}

ICalibrationTransformatorPtr CalibrationTransformatorFactory::createTransformatorTrap(
    ICalibrationConstantsFunctionalPtr functional,
    ICalibrationConstantsPhysicalPtr physical) const {
    const auto travine = requireFunctional<ICalibrationConstantsFunctionalTravine>(
        functional,
        "qorv::calibration::Transformation::CalibrationTransformatorFactory::"
        "createTransformatorTrap: funcConsts is not of type "
        "ICalibrationConstantsFunctionalTravine");
    const auto trapPhysical = requirePhysical<ICalibrationConstantsPhysicalTravine>(physical);
    // C1 and C2 are read through the quadratic interface of the same object; nothing is copied.
    const auto& quadratic =
        static_cast<const ICalibrationConstantsFunctionalComputationQuadratic&>(*travine);
    const double c1 = quadratic.GetC1();
    const double c2 = quadratic.GetC2();
    // The limit scales with C1: for C1 = 1000 it is 1e-6, so C2 = 5e-7 gives the linear model and
    // C2 = 2e-6 the quadratic one. Equality still counts as linear. C1 enters with its sign and
    // just C2 is made absolute; a NaN in either makes the comparison false and leads to the
    // quadratic model.
    if (c1 * kTravineLinearRatio >= std::abs(c2)) {
        return boost::make_shared<CalibrationTransformatorTravineLinear>(travine, trapPhysical);
    }
    return boost::make_shared<CalibrationTransformatorTravineQuadratic>(travine, trapPhysical);
}

ICalibrationTransformatorPtr CalibrationTransformatorFactory::createTransformatorIcr(
    ICalibrationConstantsFunctionalPtr functional,
    ICalibrationConstantsPhysicalPtr physical) const {
    const auto ftms = requireFunctional<ICalibrationConstantsFunctionalFTMS>(
        functional,
        "qorv::calibration::Transformation::CalibrationTransformatorFactory::"
        "createTransformatorIcr: expected ICalibrationConstantsFunctionalFTMS");
    // Unsigned, so that a negative mode is an unknown one; the text shows that unsigned value.
    const auto mode = static_cast<unsigned>(ftms->GetCalibMode());
    // The physical constants are cast inside the supported branches, not before the switch. In a
    // direct call an unsupported mode is therefore reported as such even when the physical
    // constants are also of the wrong family.
    switch (mode) {
        case 0:
        case 4:
            // The model receives the untyped `functional`, not `ftms`; the cast above served to
            // check the family and to read the mode.
            return boost::make_shared<CalibrationTransformatorFTMS04>(
                functional, requirePhysical<ICalibrationConstantsPhysicalFTMS>(physical));
        case 1:
        case 5:
            return boost::make_shared<CalibrationTransformatorFTMS15>(
                functional, requirePhysical<ICalibrationConstantsPhysicalFTMS>(physical));
        // Modes 2, 3 and 6 are known but have no model here, hence std::invalid_argument; a number
        // outside 0 to 6 raises std::runtime_error instead. Callers that catch by type can tell
        // the two apart.
        case 2:
            QORV_RAISE_TRACED(std::invalid_argument(
                "CalibrationTransformatorFactory::createTransformatorIcr: mode 2 not supported "
                "[QZ]"));
        case 3:
        case 6:
            QORV_RAISE_TRACED(std::invalid_argument(
                "CalibrationTransformatorFactory::createTransformatorIcr: mode 3 and 6 not "
                "supported [QZ]"));
        // With a 32-bit unsigned int, a mode of -1 shows up in this text as 4294967295.
        default:
            QORV_RAISE_TRACED(std::runtime_error(
                "CalibrationTransformatorFactory::createTransformatorIcr: unknown ftms mode. "
                "Expected 0..6, but CalibMode = " +
                std::to_string(mode)));
    }
}

// This family has a single model, so no coefficient is inspected; the two casts are the whole
// decision. The functional half is checked first and its error wins when both are wrong.
ICalibrationTransformatorPtr CalibrationTransformatorFactory::createTransformatorLinear(
    ICalibrationConstantsFunctionalPtr functional,
    ICalibrationConstantsPhysicalPtr physical) const {
    const auto linear = requireFunctional<ICalibrationConstantsFunctionalLinear>(
        functional,
        "qorv::calibration::Transformation::CalibrationTransformatorFactory::"
        "createTransformatorLinear: funcConsts is not of type "
        "ICalibrationConstantsFunctionalLinear");
    return boost::make_shared<CalibrationTransformatorLinear>(
        linear, requirePhysical<ICalibrationConstantsPhysicalLinear>(physical));
}

// Supplies the functional half itself and takes just the physical values from the caller. It goes
// straight to the trap creator, as the family needs no dispatch when both objects are built here.
ICalibrationTransformatorPtr CalibrationTransformatorFactory::createTransformatorTrap(
    double beginRawMass, double measurementsPerRawMass) const {
    const ICalibrationConstantsPhysicalPtr physical =
        boost::make_shared<Constants::CalibrationConstantsPhysicalTravine>(beginRawMass,
                                                                           measurementsPerRawMass);
    // Fixed starting constants, independent of the arguments. The creator still runs its ratio
    // test on them to choose the model.
    const ICalibrationConstantsFunctionalPtr functional =
        boost::make_shared<Constants::CalibrationConstantsFunctionalTravine>(0.0, 1.0);
    return createTransformatorTrap(functional, physical);
}

// Both halves are created with their concrete types, so the model is built directly without casts
// or checks. The physical half takes no values from the caller and is default-constructed.
ICalibrationTransformatorPtr CalibrationTransformatorFactory::createTransformatorLinear(
    double c0, double c1) const {
    return boost::make_shared<CalibrationTransformatorLinear>(
        boost::make_shared<Constants::CalibrationConstantsFunctionalLinear>(c0, c1),
        boost::make_shared<Constants::CalibrationConstantsPhysicalLinear>());
}

ICalibrationTransformatorPtr CalibrationTransformatorFactory::createTransformatorIcr(
    int size, int calibMode, int ftmsRawMode, bool modeFlag, double freqLow, double freqWidth,
    double alpha, double beta, double freqHigh) const {
    // Built first so that mode 2 and modes outside 0 to 6 are refused before the physical half
    // exists. Modes 3 and 6 pass this step, because functional constants can be made for them, and
    // are then refused by the creator at the end.
    const ICalibrationConstantsFunctionalPtr functional =
        createConstantsFunctionalIcr(size, calibMode, ftmsRawMode, modeFlag, alpha, beta, freqHigh);
    // Filled completely before it is handed to the creator. `calibMode` goes into both halves, so
    // the functional and physical constants describe the same mode.
    const auto physical = boost::make_shared<Constants::CalibrationConstantsPhysicalFTMS>();
    physical->SetFreqLow(freqLow);
    physical->SetFreqWidth(freqWidth);
    physical->SetSize(size);
    physical->SetCalibMode(calibMode);
    physical->SetFtmsRawMode(ftmsRawMode);
    return createTransformatorIcr(functional, physical);
}

// The choice between linear and quadratic is left to the general creator: passing 0 as `c2` gives
// the linear model.
ICalibrationTransformatorPtr CalibrationTransformatorFactory::createTransformatorTof(
    double timeDelay, double timeBase, double c0, double c1, double c2) const {
    const ICalibrationConstantsFunctionalPtr functional =
        boost::make_shared<Constants::CalibrationConstantsFunctionalTOF1>(c0, c1, c2);
    const ICalibrationConstantsPhysicalPtr physical =
        boost::make_shared<Constants::CalibrationConstantsPhysicalTOF>(timeDelay, timeBase);
    return createTransformatorTof(functional, physical);
}

// Wraps a time-of-flight base, made from the first five values, in a PSD correction. The base
// comes from the numeric overload, so a zero `c2` leads to a linear base here as well.
ICalibrationTransformatorPtr CalibrationTransformatorFactory::createTransformatorPsd(
    double timeDelay, double timeBase, double c0, double c1, double c2, double uRefFull,
    double uSegment, double parentMass, double calibrationMass, int minArgument, int maxArgument,
    const std::vector<double>& spcCoefficients, const std::vector<double>& ocpCoefficients) const {
    const ICalibrationTransformatorFactory& factory = *this;
    const ICalibrationTransformatorPtr base =
        factory.createTransformatorTof(timeDelay, timeBase, c0, c1, c2);
    // The coefficient vectors come first in this constructor although they are last in the
    // parameter list. The values after them are all doubles, so an exchanged pair would still
    // compile; check the order when changing it. The integer argument limits are widened to
    // double.
    const auto polynomial = boost::make_shared<CalibrationPolynomialPSDFAST>(
        spcCoefficients, ocpCoefficients, uRefFull, uSegment, parentMass, calibrationMass,
        static_cast<double>(minArgument), static_cast<double>(maxArgument));
    return boost::make_shared<CalibrationTransformatorPSD>(base, polynomial);
}

// Builds a time-of-flight base as the PSD creator does, but fills its polynomial through setters
// after default construction. A value left out here would stay at whatever the constructor gave
// it, without a compile error.
ICalibrationTransformatorPtr CalibrationTransformatorFactory::createTransformatorVolb(
    double timeDelay, double timeBase, double c0, double c1, double c2, double parentMass,
    double volbTime, std::vector<double> volbCoefficients, double calibrationParentMass,
    double minCalibTime, double maxCalibTime, int minIndex, int maxIndex) const {
    const ICalibrationTransformatorFactory& factory = *this;
    const ICalibrationTransformatorPtr base =
        factory.createTransformatorTof(timeDelay, timeBase, c0, c1, c2);
    const auto polynomial = boost::make_shared<CalibrationPolynomialVOLB1>();
    polynomial->SetVolbCoefficients(volbCoefficients);
    // The two calibration times are used twice, here as the limits of the polynomial's argument
    // and below as the calibration time limits. Keep both pairs in step when changing where they
    // come from.
    polynomial->SetMinArg(minCalibTime);
    polynomial->SetMaxArg(maxCalibTime);
    polynomial->SetCalibrationParentMass(calibrationParentMass);
    polynomial->SetParentMass(parentMass);
    polynomial->SetVolbTime(volbTime);
    // The VOLB time also serves as the correction time.
    polynomial->SetCorrectionTime(volbTime);
    polynomial->SetMinCalibTime(minCalibTime);
    polynomial->SetMaxCalibTime(maxCalibTime);
    polynomial->SetMinIndex(minIndex);
    polynomial->SetMaxIndex(maxIndex);
    // Set explicitly, so that the index limits given just above are meant to take effect.
    polynomial->SetIgnoreIndexRange(false);
    // This wrapper takes the polynomial first and the base second, the reverse of the PSD and QPX
    // wrappers.
    return boost::make_shared<CalibrationTransformatorVOLB1>(polynomial, base);
}

ICalibrationConstantsFunctionalPtr CalibrationTransformatorFactory::createConstantsFunctionalIcr(
    int /*size*/, int calibMode, int /*ftmsRawMode*/, bool modeFlag, double alpha, double beta,
    double freqHigh) const {
    const auto mode = static_cast<unsigned>(calibMode);
    // Refuses unknown modes before the switch, whose default branch would otherwise accept them. A
    // negative `calibMode` becomes a very large unsigned number and fails here too.
    if (mode > kHighestIcrMode) {
        QORV_RAISE_TRACED(std::runtime_error("unknown icr mode in serialization"));
    }
    ICalibrationConstantsFunctionalPtr functional;
    switch (mode) {
        case 0:
        case 4:
            functional = boost::make_shared<Constants::CalibrationConstantsFunctionalFTMS04>(
                beta, freqHigh, calibMode);
            break;
        case 2:
            QORV_RAISE_TRACED(std::invalid_argument(
                "CalibrationTransformatorFactory::createConstantsFunctionalIcr: mode 2 not "
                "supported [QZ]"));
        // After the range check and the cases above, just modes 1, 3, 5 and 6 can arrive here.
        // They use `alpha` and `modeFlag`, which modes 0 and 4 leave out.
        default: {
            const auto ftms1356 =
                boost::make_shared<Constants::CalibrationConstantsFunctionalFTMS1356>(
                    alpha, beta, freqHigh, calibMode);
            ftms1356->SetQuadraticFlag(modeFlag);
            functional = ftms1356;
            break;
        }
    }
    // Written through the common interface for both kinds of constants, in the signed form the
    // caller gave. createTransformatorIcr later reads the mode from this object to choose the
    // model.
    functional->SetCalibMode(calibMode);
    return functional;
}

}  // namespace qorv::calibration::Transformation
