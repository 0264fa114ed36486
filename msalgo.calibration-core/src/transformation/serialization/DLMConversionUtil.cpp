/*
 * Copies the constants of a calibration transformer into the fixed legacy parameter blocks, one
 * mapping function per kind of block. Each mapping asks the transformer for its physical
 * constants, functional constants or polynomial, casts them to the interface the block needs and
 * copies the values over; a failed cast raises std::invalid_argument with a text that belongs to
 * that block. The order of the checks decides which error a transformer with several mismatches
 * reports. Blocks are filled step by step, so after an exception a block may hold a mix of new and
 * earlier values.
 */
#include "transformation/serialization/DLMConversionUtil.hpp"

#include <stdexcept>
#include <string>
#include <vector>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/ICalibrationConstantsFunctionalFTMS04.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalFTMS1356.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalLinear.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF1.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF2.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTemperatureCompensation.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTravine.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalFTMS.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalTOF.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalTravine.hpp"
#include "qorv/calibration/ICalibrationPolynomialPSDFAST.hpp"
#include "qorv/calibration/ICalibrationPolynomialQPX.hpp"
#include "qorv/calibration/ICalibrationPolynomialVOLB1.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/ICalibrationTransformatorFTMS.hpp"
#include "qorv/calibration/ICalibrationTransformatorPSD.hpp"
#include "qorv/calibration/ICalibrationTransformatorQPX.hpp"
#include "qorv/calibration/ICalibrationTransformatorVOLB.hpp"
#include "qorv/calibration/IMeasurementModeInfo.hpp"
#include "qorv/calibration/Transformation/IntegerIndex.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::calibration::DLMConversionUtil {

namespace {

using boost::dynamic_pointer_cast;

// Runs of blanks inside the messages, by their lengths.
std::string blanks(std::size_t count) {
    return std::string(count, ' ');
}

// `object` seen as View; std::invalid_argument `message` (located, traced) when it is none.
template <class View, class Object>
boost::shared_ptr<View> require(const boost::shared_ptr<Object>& object,
                                const std::string& message) {
    // The cast of a null pointer is null, so a missing object raises the same error as one of the
    // wrong type. The result shares ownership and keeps the constants alive while the caller reads
    // them.
    boost::shared_ptr<View> view = dynamic_pointer_cast<View>(object);
    if (!view) {
        QORV_RAISE_TRACED(std::invalid_argument(message));
    }
    return view;
}

// Looks at the same functional constants object that putTof and putTof2 cast to their TOF
// interfaces. A compensated transformer therefore needs one object that implements both
// interfaces.
ICalibrationConstantsFunctionalTemperatureCompensationPtr requireCompensated(
    const ICalibrationTransformator& transformer, const std::string& message) {
    return require<ICalibrationConstantsFunctionalTemperatureCompensation>(
        transformer.GetFunctionalConstants(), message);
}

// A list that must hold a value, with std::invalid_argument `message` when empty.
std::vector<double> requireValues(std::vector<double> values, const char* message) {
    // Guards the callers that take front() of the result, which is undefined on an empty vector.
    // They copy the number out within the same expression, before the temporary list is gone.
    if (values.empty()) {
        QORV_RAISE_TRACED(std::invalid_argument(message));
    }
    return values;
}

constexpr const char* kNoTemperatures = "Invalid reference calibrator: no temperatures";
constexpr const char* kNoCorrectionFactors = "Invalid reference calibrator: no correction factors";

constexpr std::int32_t kFlagAdapted = 1;
constexpr std::int32_t kFlagNotAdapted = 0;
// Also the result for a mode of 0 or a negative mode, so an unexpected mode is recorded in the
// block and does not raise an error.
constexpr std::int32_t kFlagUnknown = 255;

// The compensation flag of the blocks: 1 for an adapted mode (1 or 3), 0 for mode 2 (temperatures
// set, not adapted), 255 for anything else.
std::int32_t compensationFlag(int compensationMode) {
    switch (compensationMode) {
        case 1:
        case 3:
            return kFlagAdapted;
        case 2:
            return kFlagNotAdapted;
        default:
            return kFlagUnknown;
    }
}

// The measurement-mode bytes, which the block requires (`message` when there are none).
legacy::MeasurementModeBytes requireModeBytes(const ICalibrationTransformator& transformer,
                                              const std::string& message) {
    const IMeasurementModeInfoPtr mode = transformer.GetMeasurementModeInfo();
    if (!mode) {
        QORV_RAISE_TRACED(std::invalid_argument(message));
    }
    // Filled as a local and returned whole, so the caller's block.mode is assigned only when the
    // mode information exists.
    legacy::MeasurementModeBytes bytes;
    bytes.polarity = mode->GetPolarity();
    bytes.acquisitionMode = mode->GetAcquisitionMode();
    bytes.msmsLevel = mode->GetMSMSLevel();
    bytes.scanMode = mode->GetScanMode();
    return bytes;
}

// The TOF parameters, with the messages of the block that asks for them.
void putTof(legacy::_TOF_CAL_PARAM& block, const ICalibrationTransformator& transformer,
            const std::string& notTofPhysical, const std::string& notTof1Functional) {
    // Both casts come before the first write, so a transformer of the wrong type leaves the TOF
    // parameters of the block as they were.
    const auto physical = require<ICalibrationConstantsPhysicalTOF>(
        transformer.GetPhysicalConstants(), notTofPhysical);
    const auto functional = require<ICalibrationConstantsFunctionalTOF1>(
        transformer.GetFunctionalConstants(), notTof1Functional);
    block.timeDelay = physical->GetTimeDelay();
    block.timeBase = physical->GetTimeBase();
    block.c0 = functional->GetC0();
    block.c1 = functional->GetC1();
    block.c2 = functional->GetC2();
}

// Shared by the plain TOF block and both TOFCORR blocks, so these texts do not tell which of the
// three was being filled.
const std::string kTofPhysicalMessage =
    "qorv::calibration::DLMConversionUtil::MapDLM2JQF: transformer-GetPhysicalConstants() is not "
    "of type ICalibrationConstantsPhysicalTOF.";
const std::string kTof1FunctionalMessage =
    "qorv::calibration::DLMConversionUtil::MapDLM2JQF: transformer.GetFunctionalConstants() is "
    "not of type ICalibrationConstantsFunctionalTOF1Ptr.";

// The TOF2 parameters, with the messages of the block that asks for them.
void putTof2(legacy::_TOF2_CAL_PARAM& block, const ICalibrationTransformator& transformer,
             const std::string& notTofPhysical, const std::string& notTof2Functional) {
    // Follows the pattern of putTof, with five coefficients instead of three. The physical
    // constants are the same interface for both kinds; it is the functional constants that tell
    // TOF1 and TOF2 apart.
    const auto physical = require<ICalibrationConstantsPhysicalTOF>(
        transformer.GetPhysicalConstants(), notTofPhysical);
    const auto functional = require<ICalibrationConstantsFunctionalTOF2>(
        transformer.GetFunctionalConstants(), notTof2Functional);
    block.timeDelay = physical->GetTimeDelay();
    block.timeBase = physical->GetTimeBase();
    block.c0 = functional->GetC0();
    block.c1 = functional->GetC1();
    block.c2 = functional->GetC2();
    block.c3 = functional->GetC3();
    block.c4 = functional->GetC4();
}

// Must stay above the two messages built from it: objects at namespace scope in one source file
// are initialised in the order of their definitions, and an earlier use would read a string not
// yet constructed.
const std::string kTof2Head =
    "qorv::calibration::DLMConversionUtil::MapDLM2JQF(TOF2CalibrationBlock& constantsJQF, "
    "ICalibrationTransformatorConstPtr transformer): ";
const std::string kTof2PhysicalMessage =
    kTof2Head +
    "transformer.GetPhysicalConstants() is not of type ICalibrationConstantsPhysicalTOF";
const std::string kTof2FunctionalMessage =
    kTof2Head +
    "transformer.GetFunctionalConstants() is not of type ICalibrationConstantsFunctionalTOF2";

}  // namespace

void MapDLM2JQF(legacy::RWAdapter<legacy::_TOF_CAL_PARAM>& block,
                const ICalibrationTransformator& transformer) {
    putTof(block, transformer, kTofPhysicalMessage, kTof1FunctionalMessage);
}

void MapDLM2JQF(legacy::TOFCalibrationRefBlock& block,
                const ICalibrationTransformator& transformer) {
    const std::string head = "qorv::calibration::DLMConversionUtil::MapDLM2JQF(" + blanks(62) +
                             "TOFCalibrationRefBlock& constantsJQF, "
                             "ICalibrationTransformatorConstPtr transformer ):" +
                             blanks(62);
    // Checked before the TOF constants, so a transformer that lacks both is reported for its
    // missing mode information.
    block.mode = requireModeBytes(transformer, head + "additional parameter interface missing");
    putTof(block, transformer, head + "transformer.GetPhysicalConstants(): not a TOF calibrator",
           head + "transformer.GetFunctionalConstants(): not a TOF calibrator");
}

void MapDLM2JQF(legacy::TOFCORRCalibrationBlock& block,
                const ICalibrationTransformator& transformer) {
    // Comes before putTof so that an uncompensated TOF calibrator is refused before any part of
    // the block is written.
    const auto compensated = requireCompensated(
        transformer, "qorv::calibration::DLMConversionUtil::MapDLM2JQF(" + blanks(61) +
                         "TOFCORRCalibrationBlock& constantsJQF, "
                         "ICalibrationTransformatorConstPtr transformer )" +
                         blanks(61) +
                         "transformer.GetFunctionalConstants() is not of type "
                         "ICalibrationConstantsFunctionalTemperatureCompensation" +
                         blanks(61) + "(not a temperature compensated transformator)");
    putTof(block.tof, transformer, kTofPhysicalMessage, kTof1FunctionalMessage);
    const std::vector<double> temperatures = compensated->GetTemperatures();
    // The block has room for one temperature, and the first of the list is taken. An empty list is
    // accepted here and stored as 0.0, whereas the reference block below raises an error for it.
    block.temperature = temperatures.empty() ? 0.0 : temperatures.front();
    block.compensationFlag = compensationFlag(compensated->GetCompensationMode());
}

void MapDLM2JQF(legacy::TOFCORRCalibrationRefBlock& block,
                const ICalibrationTransformator& transformer) {
    // A function instead of a fixed string, because the two messages below use blank runs of
    // different lengths, 63 and 62.
    const auto head = [](std::size_t indent) {
        return "qorv::calibration::DLMConversionUtil::MapDLM2JQF(" + blanks(indent) +
               "TOFCORRCalibrationRefBlock& constantsJQF, ICalibrationTransformatorConstPtr "
               "transformer):" +
               blanks(indent);
    };
    block.mode = requireModeBytes(transformer, head(63) + "additional parameter interface missing");
    const auto compensated =
        requireCompensated(transformer, head(62) + "not a temperature compensated transformator");
    putTof(block.tof, transformer, kTofPhysicalMessage, kTof1FunctionalMessage);
    // A reference block must have a temperature and a correction factor, so an empty list is an
    // error and is not replaced by a default. Of longer lists only the first entry is stored.
    block.temperature = requireValues(compensated->GetTemperatures(), kNoTemperatures).front();
    block.correctionFactor =
        requireValues(compensated->GetCorrectionFactors(), kNoCorrectionFactors).front();
    block.compensationFlag = compensationFlag(compensated->GetCompensationMode());
}

void MapDLM2JQF(legacy::TOF2CalibrationBlock& block, const ICalibrationTransformator& transformer) {
    // Passes the TOF2 texts that the compensated reference block also uses; the TOF2 reference
    // block below brings its own, so its errors can be told apart.
    putTof2(block, transformer, kTof2PhysicalMessage, kTof2FunctionalMessage);
}

void MapDLM2JQF(legacy::TOF2CalibrationRefBlock& block,
                const ICalibrationTransformator& transformer) {
    const std::string head =
        "DLMConversionUtil::MapDLM2JQF(TOF2CalibrationRefBlock& constantsJQF, "
        "ICalibrationTransformatorConstPtr transformer): ";
    block.mode = requireModeBytes(transformer, head + "reference measurement mode info missing");
    putTof2(block, transformer,
            head +
                "not a TOF calibrator (dynamic cast of physConsts to "
                "ICalibrationConstantsPhysicalTOF failed).",
            head +
                "not a TOF2 calibrator (dynamic cast of funcConsts to "
                "ICalibrationConstantsFunctionalTOF2 failed).");
}

void MapDLM2JQF(legacy::Tof2TempCorrCalibrationBlock& block,
                const ICalibrationTransformator& transformer) {
    // The TOF2 part is written before the compensation check. An uncompensated TOF2 transformer
    // thus raises its error with block.tof2 already replaced, unlike in the reference block below,
    // which checks first.
    putTof2(block.tof2, transformer,
            "qorv::calibration::DLMConversionUtil::MapDLM2JQF(Tof2TempCorrCalibrationBlock& "
            "constantsJQF, ICalibrationTransformatorConstPtr transformer)" +
                blanks(61) +
                "transformer.GetPhysicalConstants() is not of type "
                "ICalibrationConstantsPhysicalTOF" +
                blanks(61) + "(not a TOF transformer)",
            kTof2FunctionalMessage);
    const auto compensated = requireCompensated(
        transformer, "qorv::calibration::DLMConversionUtil::MapDLM2JQF(" + blanks(65) +
                         "Tof2TempCorrCalibrationBlock& constantsJQF, "
                         "ICalibrationTransformatorConstPtr transformer)" +
                         blanks(65) +
                         "transformer.GetFunctionalConstants() is not of type "
                         "ICalibrationConstantsFunctionalTemperatureCompensationPtr" +
                         blanks(66) + "(not a temperature compensated transformator)");
    // The whole list is kept, and it may be empty; no value is required for this block.
    block.temperatures = compensated->GetTemperatures();
    // Stores the mode as it is, not the flag derived from it: mode 3 stays 3 here, while the
    // reference block below stores 1 for it.
    block.compensationMode = compensated->GetCompensationMode();
}

void MapDLM2JQF(legacy::Tof2TempCorrCalibrationRefBlock& block,
                const ICalibrationTransformator& transformer) {
    const std::string head =
        "DLMConversionUtil::MapDLM2JQF(Tof2TempCorrCalibrationRefBlock& constantsJQF, "
        "ICalibrationTransformatorConstPtr transformer): ";
    block.mode = requireModeBytes(transformer, head + "reference measurement mode info missing");
    const auto compensated =
        requireCompensated(transformer, head + "not a temperature compensated transformer");
    putTof2(block.tof2, transformer, kTof2PhysicalMessage, kTof2FunctionalMessage);
    // Both lists are stored in full, in contrast to the TOFCORR reference block, which takes the
    // first entry of each. They are checked for being non-empty one by one; equal lengths are not
    // enforced here.
    block.temperatures = requireValues(compensated->GetTemperatures(), kNoTemperatures);
    block.correctionFactors =
        requireValues(compensated->GetCorrectionFactors(), kNoCorrectionFactors);
    block.compensationFlag = compensationFlag(compensated->GetCompensationMode());
}

void MapDLM2JQF(legacy::RWAdapter<legacy::_ION_TRAP_CAL_PARAM>& block,
                const ICalibrationTransformator& transformer) {
    const auto functional = require<ICalibrationConstantsFunctionalTravine>(
        transformer.GetFunctionalConstants(),
        "DLMConversionUtil::MapDLM2JQF: transformer.GetFunctionalConstants() is not an Travine "
        "transformator");
    block.c0 = functional->GetC0();
    block.c1 = functional->GetC1();
    block.c2 = functional->GetC2();
    // Checked after the coefficients are written, so a failure here leaves c0 to c2 already
    // updated.
    const auto physical = require<ICalibrationConstantsPhysicalTravine>(
        transformer.GetPhysicalConstants(),
        "DLMConversionUtil::MapDLM2JQF: transformer.GetPhysicalConstants() is not an Travine "
        "transformator");
    block.beginRawMass = physical->GetBeginRawMass();
    block.measurementsPerRawMass = physical->GetMeasurementsPerRawMass();
}

void MapDLM2JQF(legacy::LINEARCalibrationBlock& block,
                const ICalibrationTransformator& transformer) {
    // Needs only the functional constants; the physical ones are not consulted, so their type does
    // not matter for this block.
    const auto functional = require<ICalibrationConstantsFunctionalLinear>(
        transformer.GetFunctionalConstants(),
        "qorv::calibration::DLMConversionUtil::MapDLM2JQF(LINEARCalibrationBlock& constantsJQF, "
        "ICalibrationTransformatorConstPtr transformer): transformer.GetFunctionalConstants() is "
        "not a linear transformator");
    block.c0 = functional->GetC0();
    block.c1 = functional->GetC1();
}

void MapDLM2JQF(legacy::FTMSCalibrationBlock& block,
                const ICalibrationTransformatorFTMS& transformer) {
    const std::string head =
        "DLMConversionUtil::MapDLM2JQF(FTMSCalibrationBlock& constantsJQF, "
        "ICalibrationTransformatorFTMSPtr transformer: ";
    // Decides which functional constants the block is filled from. It is stored before it is
    // checked, so after an error the block shows the mode that was refused.
    const int calibMode = transformer.GetCalibMode();
    block.calibMode = calibMode;
    // Cast before the mode is examined, so a transformer without FTMS physical constants gets this
    // error even if its mode is invalid too. The values themselves are copied only after the
    // switch has accepted the mode.
    const auto physical = require<ICalibrationConstantsPhysicalFTMS>(
        transformer.GetPhysicalConstants(), head + "not an FTMS transformator");
    block.ftmsRawMode = transformer.GetFtmsRawMode();
    // Names the mode in the error, since the required interface depends on it: for mode 4 the text
    // ends in "calib mode 4 needs functional constants of type
    // ICalibrationConstantsFunctionalFTMS04".
    const std::string wrongConstants =
        head + "calib mode " + std::to_string(calibMode) + " needs functional constants of type ";
    switch (calibMode) {
        case 0:
        case 4: {
            const auto functional = require<ICalibrationConstantsFunctionalFTMS04>(
                transformer.GetFunctionalConstants(),
                wrongConstants + "ICalibrationConstantsFunctionalFTMS04");
            // Written explicitly, together with the zero quadraticFlag, so that a block used
            // before for one of the modes 1, 3, 5 or 6 does not keep its old alpha and flag.
            block.alpha = 0.0;
            block.beta = functional->GetBeta();
            block.freqHigh = functional->GetFreqHigh();
            block.quadraticFlag = 0;
            break;
        }
        case 1:
        case 3:
        case 5:
        case 6: {
            const auto functional = require<ICalibrationConstantsFunctionalFTMS1356>(
                transformer.GetFunctionalConstants(),
                wrongConstants + "ICalibrationConstantsFunctionalFTMS1356");
            block.alpha = functional->GetAlpha();
            block.beta = functional->GetBeta();
            block.freqHigh = functional->GetFreqHigh();
            block.quadraticFlag = functional->IsQuadraticFlagSet() ? 1 : 0;
            break;
        }
        case 2:
            // A known mode without a mapping raises std::runtime_error, while an unknown number
            // below raises std::invalid_argument, so a caller can tell the two cases apart by
            // type.
            QORV_RAISE_TRACED(std::runtime_error("MapDLM2JQF: CalibMode 2 not implemented [QZ]."));
        default:
            QORV_RAISE_TRACED(std::invalid_argument(
                "MapDLM2JQF: Invalid FTMS Mode: 0, 1, 2, 3, 4, 5 and 6 are possible, got " +
                std::to_string(calibMode)));
    }
    block.size = physical->GetSize();
    block.freqLow = physical->GetFreqLow();
    block.freqWidth = physical->GetFreqWidth();
}

// Writes only the QPX part; the calibration wrapped by the decorator is not mapped here and has to
// be written separately.
void MapQPXPolynomial2JQF(legacy::QPXCalibrationBlock& block,
                          const ICalibrationTransformatorQPX& transformer) {
    // A QPX decorator always holds a polynomial; one without is refused rather than read.
    const ICalibrationPolynomialQPXPtr polynomial = require<ICalibrationPolynomialQPX>(
        transformer.GetPolynomial(),
        "DLMConversionUtil::MapQPXPolynomial2JQF: the QPX decorator holds no polynomial");
    block.c0 = polynomial->GetC0();
    block.c2 = polynomial->GetC2();
    block.minMass = polynomial->GetMinMass();
    block.maxMass = polynomial->GetMaxMass();
    block.useQpx = transformer.GetUseQPX() ? 1 : 0;
    // These are the coefficients of the pure correction. CalibrationTransformatorQPX adds its
    // identity term to a local copy, so the linear coefficient stored here does not include that
    // extra 1.
    block.coefficients = polynomial->GetCoefficients();
}

void MapVOLBPolynomial2JQF(legacy::VOLBCalibrationBlock& block,
                           const ICalibrationTransformatorVOLB& transformer) {
    // A VOLB calibration always holds a VOLB-1 polynomial; another kind is refused.
    const auto polynomial = require<ICalibrationPolynomialVOLB1>(
        transformer.GetPolynomial(),
        "DLMConversionUtil::MapVOLBPolynomial2JQF: the VOLB calibration holds no VOLB-1 "
        "polynomial");
    block.calibrationParentMass = polynomial->GetCalibrationParentMass();
    block.minCalibTime = polynomial->GetMinArg();
    block.maxCalibTime = polynomial->GetMaxArg();
    block.parentMass = polynomial->GetParentMass();
    block.volbTime = polynomial->GetVolbTime();
    block.correctionTime = polynomial->GetCorrectionTime();
    block.minIndex = polynomial->GetMinIndex();
    block.maxIndex = polynomial->GetMaxIndex();
    block.ignoreIndexRange = polynomial->GetIgnoreIndexRange() ? 1 : 0;
    block.coefficients = polynomial->GetVolbCoefficients();
    // Takes the time delay and time base from the transformer and sets fixed values for c0 to c2.
    // It runs last, so physical constants of another type raise an error after the rest of the
    // block is filled.
    MapTOFPhysicalConstants2JQF(transformer.GetPhysicalConstants(), block.tof);
}

void MapDLM2JQF(legacy::PSDCalibrationBlock& block,
                const ICalibrationTransformatorPSD& transformer) {
    // Accepts a single mode and refuses the others before anything is written. The classic mode
    // gets its own text because it is a known mode that this block cannot hold.
    switch (transformer.GetPSDMode()) {
        case ICalibrationPolynomialPSD::kModeSpcOcp:
            break;
        case ICalibrationPolynomialPSD::kModeClassic:
            QORV_RAISE_TRACED(std::invalid_argument(
                "DLMConversionUtil::MapDLM2JQF: psd classic mode is not supported."));
        default:
            QORV_RAISE_TRACED(std::invalid_argument(
                "DLMConversionUtil::MapDLM2JQF: Invalid PSD Mode: psd fast - MODE_SPCOCP (2) is "
                "valid"));
    }
    const auto polynomial = require<ICalibrationPolynomialPSDFAST>(
        transformer.GetPolynomial(),
        "DLMConversionUtil::MapDLM2JQF: the PSD polynomial is not of type "
        "ICalibrationPolynomialPSDFAST");
    block.spcCoefficients = polynomial->GetSPCCoefficients();
    block.ocpCoefficients = polynomial->GetOCPCoefficients();
    block.calibrationMass = polynomial->GetCalibrationMass();
    block.uRefFull = polynomial->GetURefFull();
    block.uSegment = polynomial->GetUSegment();
    block.parentMass = polynomial->GetParentMass();
    // The block keeps the argument bounds as 32-bit integers, so fractions of the polynomial's
    // bounds are lost.
    block.minArgument = Transformation::truncateToInt32(polynomial->GetMinArg());
    block.maxArgument = Transformation::truncateToInt32(polynomial->GetMaxArg());
    legacy::RWAdapter<legacy::_TOF_CAL_PARAM> tof{};
    // The adapter type selects the plain TOF overload, so the wrapped calibration must have TOF1
    // functional constants; TOF2 constants alone raise an error. Filling a local first leaves
    // block.tof unchanged in that case.
    MapDLM2JQF(tof, *transformer.GetDecoratedTransformator());
    block.tof = tof;
    // The switch above has let only this mode through, so the constant equals the mode of the
    // transformer.
    block.psdMode = ICalibrationPolynomialPSD::kModeSpcOcp;
}

void MapTOFPhysicalConstants2JQF(const ICalibrationConstantsPhysicalPtr& physical,
                                 legacy::_TOF_CAL_PARAM& parameters) {
    // Needs no functional constants, so it also works for transformers whose coefficients are not
    // of the TOF1 kind, where putTof would raise an error.
    const auto tof = require<ICalibrationConstantsPhysicalTOF>(
        physical, "Physical constants not of type ICalibrationConstantsPhysicalTOF.");
    parameters.timeDelay = tof->GetTimeDelay();
    parameters.timeBase = tof->GetTimeBase();
    // Fixed values, not read from the calibration. They overwrite whatever the parameters held, so
    // a reused block carries no coefficients over from an earlier mapping.
    parameters.c0 = 0.0;
    parameters.c1 = 1.0;
    parameters.c2 = 0.0;
}

}  // namespace qorv::calibration::DLMConversionUtil
