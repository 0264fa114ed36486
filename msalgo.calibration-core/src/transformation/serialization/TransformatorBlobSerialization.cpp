#include "transformation/serialization/TransformatorBlobSerialization.hpp"

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/ICalibrationConstantsFunctionalTemperatureCompensation.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/ICalibrationTransformatorFTMS.hpp"
#include "qorv/calibration/ICalibrationTransformatorQPX.hpp"
#include "qorv/calibration/IMeasurementModeInfo.hpp"
#include "serialization/LegacyBlockWriter.hpp"
#include "transformation/serialization/DLMConversionUtil.hpp"

namespace qorv::calibration {

namespace {

namespace legacy = zkmlegacy::CALIBRATION;

// Fills a value-initialised (all-zero) block from the calibration and appends it; a failed
// filling appends nothing.
template <class Block, class Calibration>
void mapAndAppend(const Calibration& transformator, std::vector<unsigned char>& blob) {
    Block block{};
    DLMConversionUtil::MapDLM2JQF(block, transformator);
    legacy::appendBlock(blob, block);
}

struct BlockChoice {
    bool hasModeInfo;
    bool isTemperatureCompensated;
};

BlockChoice chooseBlock(const ICalibrationTransformator& transformator) {
    return {transformator.GetMeasurementModeInfo() != nullptr,
            boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTemperatureCompensation>(
                transformator.GetFunctionalConstants()) != nullptr};
}

}  // namespace

void SerializeTOFTransformatorToBlob(const ICalibrationTransformator& transformator,
                                     std::vector<unsigned char>& blob) {
    const BlockChoice choice = chooseBlock(transformator);
    if (choice.isTemperatureCompensated) {
        if (choice.hasModeInfo) {
            mapAndAppend<legacy::TOFCORRCalibrationRefBlock>(transformator, blob);
        } else {
            mapAndAppend<legacy::TOFCORRCalibrationBlock>(transformator, blob);
        }
    } else if (choice.hasModeInfo) {
        mapAndAppend<legacy::TOFCalibrationRefBlock>(transformator, blob);
    } else {
        mapAndAppend<legacy::RWAdapter<legacy::_TOF_CAL_PARAM>>(transformator, blob);
    }
}

void SerializeTOF2TransformatorToBlob(const ICalibrationTransformator& transformator,
                                      std::vector<unsigned char>& blob) {
    const BlockChoice choice = chooseBlock(transformator);
    if (choice.isTemperatureCompensated) {
        if (choice.hasModeInfo) {
            mapAndAppend<legacy::Tof2TempCorrCalibrationRefBlock>(transformator, blob);
        } else {
            mapAndAppend<legacy::Tof2TempCorrCalibrationBlock>(transformator, blob);
        }
    } else if (choice.hasModeInfo) {
        mapAndAppend<legacy::TOF2CalibrationRefBlock>(transformator, blob);
    } else {
        mapAndAppend<legacy::TOF2CalibrationBlock>(transformator, blob);
    }
}

void SerializeTravineTransformatorToBlob(const ICalibrationTransformator& transformator,
                                         std::vector<unsigned char>& blob) {
    mapAndAppend<legacy::RWAdapter<legacy::_ION_TRAP_CAL_PARAM>>(transformator, blob);
}

void SerializeLinearTransformatorToBlob(const ICalibrationTransformator& transformator,
                                        std::vector<unsigned char>& blob) {
    mapAndAppend<legacy::LINEARCalibrationBlock>(transformator, blob);
}

void SerializeFTMSTransformatorToBlob(const ICalibrationTransformatorFTMS& transformator,
                                      std::vector<unsigned char>& blob) {
    mapAndAppend<legacy::FTMSCalibrationBlock>(transformator, blob);
}

void SerializeQPXPolynomialToBlob(const ICalibrationTransformatorQPX& transformator,
                                  std::vector<unsigned char>& blob) {
    legacy::QPXCalibrationBlock block{};
    DLMConversionUtil::MapQPXPolynomial2JQF(block, transformator);
    legacy::appendBlock(blob, block);
}

}  // namespace qorv::calibration
