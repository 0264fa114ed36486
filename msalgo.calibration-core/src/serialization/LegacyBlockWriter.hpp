#pragma once

// Appends the byte image of a legacy calibration block to a byte vector, through
// CalibratorUtil::WriteAndThrow, in one write: a block is appended whole or not at all, and
// bytes already in the vector stay in front. Numbers are little-endian; offsets in bytes.
//
//   TOF parameters (40):   0 time delay, 8 time base, 16 c0, 24 c1, 32 c2 (doubles)
//   TOF2 parameters (56):  0 time delay, 8 time base, 16 c0, 24 c1, 32 c2, 40 c3, 48 c4
//   mode bytes (4):        polarity, acquisition mode, MS/MS level, scan mode (u8 each)
//
//   RWAdapter<_TOF_CAL_PARAM>             40  TOF parameters
//   TOFCalibrationRefBlock                44  TOF parameters; 40 mode bytes
//   TOFCORRCalibrationBlock               52  TOF parameters; 40 int32 compensation flag;
//                                             44 double temperature
//   TOFCORRCalibrationRefBlock            64  TOF parameters; 40 int32 flag; 44 mode bytes;
//                                             48 double temperature; 56 double correction factor
//   TOF2CalibrationBlock                  56  TOF2 parameters
//   TOF2CalibrationRefBlock               60  TOF2 parameters; 56 mode bytes
//   Tof2TempCorrCalibrationBlock     68 + 8nT TOF2 parameters; 56 int32 compensation mode;
//                                             60 u32 offset of the temperatures (68, 0 if none);
//                                             64 u16 nT; 68 the temperatures
//   Tof2TempCorrCalibrationRefBlock  80 + 8(nT + nF)  TOF2 parameters; 56 mode bytes;
//                                             64 int32 flag; 68 u32 offset of the temperatures
//                                             (80, 0 if none); 72 u32 offset of the correction
//                                             factors (80 + 8nT, 0 if none); 76 u16 nT; 78 u16 nF;
//                                             80 the temperatures, then the correction factors
//   FTMSCalibrationBlock                  56  0 int32 calib mode; 4 alpha; 12 beta; 20 freq high;
//                                             28 int32 quadratic flag; 32 int32 size;
//                                             36 int32 ftms raw mode; 40 freq low; 48 freq width
//   RWAdapter<_ION_TRAP_CAL_PARAM>        40  0 c0; 8 c1; 16 c2; 24 begin raw mass;
//                                             32 measurements per raw mass
//   LINEARCalibrationBlock                16  0 c0; 8 c1
//   QPXCalibrationBlock               40 + 8n 0 c0; 8 c2; 16 min mass; 24 max mass; 32 u8 use
//                                             flag; 34 u16 n; 36 u32 offset 40 (also for n = 0);
//                                             40 the coefficients
//   VOLBCalibrationBlock            104 + 8n TOF parameters; 40 calibration parent mass;
//                                             48 min calib time; 56 max calib time; 64 parent
//                                             mass; 72 volb time; 80 correction time; 88 int32
//                                             min index; 92 int32 max index; 96 u8 ignore flag;
//                                             98 u32 offset 104 (also for n = 0); 102 u16 n;
//                                             104 the VOLB coefficients
//   PSDCalibrationBlock  104 + 8(nX + nSPC + nOCP)  TOF parameters; 40 URefFull; 48 USegment;
//                                             56 parent mass; 64 calibration mass; 72 int32 min
//                                             argument; 76 int32 max argument; 80 int32 PSD mode;
//                                             84, 88, 92 u32 offsets of the three arrays (0 for
//                                             an empty one); 96, 98, 100 u16 their counts;
//                                             104 the arrays in order
//
// A 16-bit count field cannot hold more than 65535 values: a longer array raises
// std::invalid_argument (located, traced) and nothing is appended.

#include <vector>

#include "serialization/LegacyCalibrationBlocks.hpp"

namespace qorv::zkmlegacy::CALIBRATION {

void appendBlock(std::vector<unsigned char>& blob, const RWAdapter<_TOF_CAL_PARAM>& block);
void appendBlock(std::vector<unsigned char>& blob, const TOFCalibrationRefBlock& block);
void appendBlock(std::vector<unsigned char>& blob, const TOFCORRCalibrationBlock& block);
void appendBlock(std::vector<unsigned char>& blob, const TOFCORRCalibrationRefBlock& block);
void appendBlock(std::vector<unsigned char>& blob, const TOF2CalibrationBlock& block);
void appendBlock(std::vector<unsigned char>& blob, const TOF2CalibrationRefBlock& block);
void appendBlock(std::vector<unsigned char>& blob, const Tof2TempCorrCalibrationBlock& block);
void appendBlock(std::vector<unsigned char>& blob, const Tof2TempCorrCalibrationRefBlock& block);
void appendBlock(std::vector<unsigned char>& blob, const FTMSCalibrationBlock& block);
void appendBlock(std::vector<unsigned char>& blob, const RWAdapter<_ION_TRAP_CAL_PARAM>& block);
void appendBlock(std::vector<unsigned char>& blob, const LINEARCalibrationBlock& block);
void appendBlock(std::vector<unsigned char>& blob, const QPXCalibrationBlock& block);
void appendBlock(std::vector<unsigned char>& blob, const VOLBCalibrationBlock& block);
void appendBlock(std::vector<unsigned char>& blob, const PSDCalibrationBlock& block);

}  // namespace qorv::zkmlegacy::CALIBRATION
