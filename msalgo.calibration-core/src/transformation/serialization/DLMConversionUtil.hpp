#pragma once

// Mapping of m/z calibrations to the legacy calibration blocks. Each MapDLM2JQF fills one block
// from a calibration (its constants are read through the family interfaces the block needs) and
// raises std::invalid_argument (std::runtime_error for FTMS calib mode 2), located and traced,
// when the calibration lacks what the block needs; the checks run in the order of the fields, so
// the first missing piece decides the error. A block whose filling fails is not to be written.

#include "qorv/calibration/Fwd.hpp"
#include "serialization/LegacyCalibrationBlocks.hpp"

namespace qorv::calibration {

class ICalibrationTransformatorFTMS;
class ICalibrationTransformatorQPX;
class ICalibrationTransformatorVOLB;
class ICalibrationTransformatorPSD;

namespace DLMConversionUtil {

namespace legacy = zkmlegacy::CALIBRATION;

// Time delay and time base of TOF physical constants, then c0, c1 and c2 of TOF1 functional
// constants (temperature-compensated ones too).
void MapDLM2JQF(legacy::RWAdapter<legacy::_TOF_CAL_PARAM>& block,
                const ICalibrationTransformator& transformer);
// The measurement-mode bytes (required), then the TOF parameters.
void MapDLM2JQF(legacy::TOFCalibrationRefBlock& block,
                const ICalibrationTransformator& transformer);
// Temperature-compensated TOF1: the parameters, the first temperature (0 without one) and the
// compensation flag (1 for mode 1 or 3, 0 for mode 2, 255 otherwise).
void MapDLM2JQF(legacy::TOFCORRCalibrationBlock& block,
                const ICalibrationTransformator& transformer);
// As above with the measurement-mode bytes and the first correction factor; a temperature and a
// correction factor are required.
void MapDLM2JQF(legacy::TOFCORRCalibrationRefBlock& block,
                const ICalibrationTransformator& transformer);
// Time delay and time base of TOF physical constants, c0 to c3 of TOF2 functional constants and
// their mass shift c4.
void MapDLM2JQF(legacy::TOF2CalibrationBlock& block, const ICalibrationTransformator& transformer);
// The measurement-mode bytes (required), then the TOF2 parameters.
void MapDLM2JQF(legacy::TOF2CalibrationRefBlock& block,
                const ICalibrationTransformator& transformer);
// Temperature-compensated TOF2: the parameters, every temperature and the compensation mode as
// stored.
void MapDLM2JQF(legacy::Tof2TempCorrCalibrationBlock& block,
                const ICalibrationTransformator& transformer);
// Temperature-compensated TOF2 with measurement mode: the parameters, every temperature (at
// least one), every correction factor (at least one) and the compensation flag.
void MapDLM2JQF(legacy::Tof2TempCorrCalibrationRefBlock& block,
                const ICalibrationTransformator& transformer);
// Travine: c0, c1, c2, begin raw mass, measurements per raw mass.
void MapDLM2JQF(legacy::RWAdapter<legacy::_ION_TRAP_CAL_PARAM>& block,
                const ICalibrationTransformator& transformer);
// Linear: c0 and c1.
void MapDLM2JQF(legacy::LINEARCalibrationBlock& block,
                const ICalibrationTransformator& transformer);
// FTMS: calib mode and ftms raw mode of the calibration, the coefficients of the mode's
// functional constants (alpha and the quadratic flag only for modes 1, 3, 5, 6), size, freq low
// and freq width of the physical constants. Calib mode 2 is std::runtime_error; modes outside
// 0..6 and functional constants of the wrong class for the mode are std::invalid_argument.
void MapDLM2JQF(legacy::FTMSCalibrationBlock& block,
                const ICalibrationTransformatorFTMS& transformer);

// The QPX correction: c0, c2, min and max mass and the coefficients of the decorator's
// polynomial, and its use flag.
void MapQPXPolynomial2JQF(legacy::QPXCalibrationBlock& block,
                          const ICalibrationTransformatorQPX& transformer);

// The VOLB calibration: the fields and VOLB coefficients of its VOLB-1 polynomial, then the TOF
// parameters of its physical constants (MapTOFPhysicalConstants2JQF).
void MapVOLBPolynomial2JQF(legacy::VOLBCalibrationBlock& block,
                           const ICalibrationTransformatorVOLB& transformer);

// The PSD decoration: its PSD mode must be 2 (mode 1, the classic mode, and any other are
// std::invalid_argument); the fast polynomial's SPC and OCP coefficients, calibration mass,
// URefFull, USegment, parent mass and argument range (truncated toward zero, saturating), then
// the TOF parameters of the wrapped calibration as for RWAdapter<_TOF_CAL_PARAM>.
void MapDLM2JQF(legacy::PSDCalibrationBlock& block,
                const ICalibrationTransformatorPSD& transformer);

// TOF parameters from physical constants alone: c0 = 0, c1 = 1, c2 = 0.
void MapTOFPhysicalConstants2JQF(const ICalibrationConstantsPhysicalPtr& physical,
                                 legacy::_TOF_CAL_PARAM& parameters);

}  // namespace DLMConversionUtil

}  // namespace qorv::calibration
