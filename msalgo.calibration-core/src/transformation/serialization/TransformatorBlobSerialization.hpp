#pragma once

// The legacy calibration block that each model's SerializeToBlob appends. Every function appends
// one block to `blob` (bytes already there stay in front) or, when the calibration lacks what
// the block needs, raises the mapping's error of DLMConversionUtil and appends nothing.

#include <vector>

#include "qorv/calibration/Fwd.hpp"
#include "transformation/serialization/TransformatorSerialization.hpp"

// SerializeTOFTransformatorToBlob (TOF quadratic and linear models) appends 40 bytes without
// measurement-mode information and without temperature-compensated constants, 44 with the
// information only, 52 with compensated constants only, 64 with both.
// SerializeTOF2TransformatorToBlob (TOF2 models) appends 56 bytes, 60 with measurement-mode
// information; with temperature-compensated constants 68 + 8 per temperature, or with the
// information too 80 + 8 per temperature and per correction factor.

namespace qorv::calibration {

class ICalibrationTransformatorFTMS;
class ICalibrationTransformatorQPX;
class ICalibrationTransformatorVOLB;
class ICalibrationTransformatorPSD;

// Travine models: the 40-byte ion-trap block.
void SerializeTravineTransformatorToBlob(const ICalibrationTransformator& transformator,
                                         std::vector<unsigned char>& blob);

// The linear model: the 16-byte block.
void SerializeLinearTransformatorToBlob(const ICalibrationTransformator& transformator,
                                        std::vector<unsigned char>& blob);

// FTMS models: the 56-byte block.
void SerializeFTMSTransformatorToBlob(const ICalibrationTransformatorFTMS& transformator,
                                      std::vector<unsigned char>& blob);

// The QPX block alone (40 bytes + 8 per coefficient); the QPX decorator appends it after its
// wrapped calibration's block.
void SerializeQPXPolynomialToBlob(const ICalibrationTransformatorQPX& transformator,
                                  std::vector<unsigned char>& blob);

// The VOLB calibration: the 104-byte VOLB block and 8 bytes per VOLB coefficient.
void SerializeVOLBTransformatorToBlob(const ICalibrationTransformatorVOLB& transformator,
                                      std::vector<unsigned char>& blob);

// The PSD decoration: the 104-byte PSD block, then its SPC and OCP coefficients (8 bytes each).
void SerializePSDTransformatorToBlob(const ICalibrationTransformatorPSD& transformator,
                                     std::vector<unsigned char>& blob);

}  // namespace qorv::calibration
