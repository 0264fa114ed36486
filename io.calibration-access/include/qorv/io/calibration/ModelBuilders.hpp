#pragma once

#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/ravo/ILinearVoltageRampBasedTransformator.hpp"
#include "qorv/cppsqlite/CppSQLite3Query.hpp"

// Builders of calibrations from one row of a calibration table. Each takes the query standing
// on the row and the position `k` of the row's first coefficient column; a NULL column reads as
// 0. They set neither measurement-mode information nor temperature-compensation data. A column
// beyond the row is the accessor's CppSQLite3Exception; errors of the constants and calibration
// classes pass on unchanged.
namespace qorv::io::calibration {

// C0..C4 from k: TOF2 cubic constants (C0..C4) unless C3 and C4 are both 0, then TOF1 quadratic
// constants (C0..C2). CorruptDataError (located, traced) "Digitizer time base is 0 or not
// finite." for such a time base.
qorv::calibration::ICalibrationTransformatorPtr getMzTrafoTof(CppSQLite3Query& row, int k,
                                                              double timeDelay, double timeBase);
// A QPX decorator over a TOF1 quadratic base from C0..C2; the correction's c0, c2, minMass,
// maxMass from k+3..k+6, its coefficient count n from k+7 and n coefficients after it (none for
// n <= 0). CorruptDataError (located, traced) for the time base as getMzTrafoTof, and
// "QPX coefficient count <n> exceeds the <m> columns of the row after it." for a count beyond the
// row.
qorv::calibration::ICalibrationTransformatorPtr getMzTrafoTofQpx(CppSQLite3Query& row, int k,
                                                                 double timeDelay, double timeBase);
// Travine from five values: functional (first, second, third), physical (fourth, fifth); linear
// when the third is 0, else quadratic.
qorv::calibration::ICalibrationTransformatorPtr getMzTrafoTravine(CppSQLite3Query& row, int k);
// FTMS04 from (calib mode, beta, freq high, ftms raw mode, freq low, freq width, size).
qorv::calibration::ICalibrationTransformatorPtr getMzTrafoFtms04(CppSQLite3Query& row, int k);
// FTMS15 from (calib mode, alpha, beta, freq high, ftms raw mode, freq low, freq width, size).
qorv::calibration::ICalibrationTransformatorPtr getMzTrafoFtms1356(CppSQLite3Query& row, int k);

// The linear voltage ramp of a RavoCalibration row: ndelay, ncycles, vstart, vend, transit
// time, degree, c0, c1, vmin, vmax from k. ndelay, ncycles and degree must fit 16 bits unsigned
// ("bad numeric conversion: negative overflow" / "... positive overflow", a std::bad_cast); a
// degree other than 1 is CorruptDataError "LVR: unsupported degree != 1." (located, traced);
// the ramp and coefficient checks raise their own std::invalid_argument.
qorv::calibration::ravo::ILinearVoltageRampBasedTransformatorPtr getMobTrafoLvrT4T3(
    CppSQLite3Query& row, int k);

}  // namespace qorv::io::calibration
