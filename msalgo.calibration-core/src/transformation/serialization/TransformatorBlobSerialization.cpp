/*
 * Turns a calibration into one legacy binary block at the end of the caller's byte vector. Each
 * entry point fixes the block type, or for TOF and TOF2 a set of four types from which
 * appendFittingBlock picks one. A local block is filled by DLMConversionUtil and only then handed
 * to legacy::appendBlock, so an exception from the mapping leaves before the vector is touched. No
 * state is kept between calls.
 */
#include "transformation/serialization/TransformatorBlobSerialization.hpp"

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/ICalibrationConstantsFunctionalTemperatureCompensation.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/ICalibrationTransformatorFTMS.hpp"
#include "qorv/calibration/ICalibrationTransformatorPSD.hpp"
#include "qorv/calibration/ICalibrationTransformatorQPX.hpp"
#include "qorv/calibration/ICalibrationTransformatorVOLB.hpp"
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
    // The overload follows from the block type and the static type of the calibration, so FTMS and
    // PSD callers must pass their own interface and not the base one.
    DLMConversionUtil::MapDLM2JQF(block, transformator);
    legacy::appendBlock(blob, block);
}

// Appends the block that fits the calibration: with or without measurement-mode information,
// with plain or temperature-compensated functional constants.
template <class Plain, class WithMode, class Compensated, class CompensatedWithMode>
void appendFittingBlock(const ICalibrationTransformator& transformator,
                        std::vector<unsigned char>& blob) {
    const bool hasModeInfo = transformator.GetMeasurementModeInfo() != nullptr;
    // The cast of an empty pointer is empty too, so a calibration without functional constants
    // counts as uncompensated here and the missing constants are left for the mapping to report.
    const bool isCompensated =
        boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTemperatureCompensation>(
            transformator.GetFunctionalConstants()) != nullptr;
    // For example, a TOF calibration with compensated constants and no mode information gets the
    // third template argument, TOFCORRCalibrationBlock.
    if (isCompensated) {
        if (hasModeInfo) {
            mapAndAppend<CompensatedWithMode>(transformator, blob);
        } else {
            mapAndAppend<Compensated>(transformator, blob);
        }
    } else if (hasModeInfo) {
        mapAndAppend<WithMode>(transformator, blob);
    } else {
        mapAndAppend<Plain>(transformator, blob);
    }
}

}  // namespace

void SerializeTOFTransformatorToBlob(const ICalibrationTransformator& transformator,
                                     std::vector<unsigned char>& blob) {
    // The argument order is plain, with mode, compensated, compensated with mode. All four types
    // have a mapping for the base interface, so a swapped pair would still compile and write the
    // wrong layout.
    appendFittingBlock<legacy::RWAdapter<legacy::_TOF_CAL_PARAM>, legacy::TOFCalibrationRefBlock,
                       legacy::TOFCORRCalibrationBlock, legacy::TOFCORRCalibrationRefBlock>(
        transformator, blob);
}

void SerializeTOF2TransformatorToBlob(const ICalibrationTransformator& transformator,
                                      std::vector<unsigned char>& blob) {
    // The compensated TOF2 blocks vary in length: three temperatures without mode information give
    // 68 + 3 * 8 = 92 bytes.
    appendFittingBlock<legacy::TOF2CalibrationBlock, legacy::TOF2CalibrationRefBlock,
                       legacy::Tof2TempCorrCalibrationBlock,
                       legacy::Tof2TempCorrCalibrationRefBlock>(transformator, blob);
}

void SerializeTravineTransformatorToBlob(const ICalibrationTransformator& transformator,
                                         std::vector<unsigned char>& blob) {
    // One layout serves all these models, so mode information does not change the choice of block.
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
    // The QPX mapping has its own name and not MapDLM2JQF, so mapAndAppend cannot be used and its
    // steps are repeated here in the same order.
    legacy::QPXCalibrationBlock block{};
    DLMConversionUtil::MapQPXPolynomial2JQF(block, transformator);
    legacy::appendBlock(blob, block);
}

void SerializeVOLBTransformatorToBlob(const ICalibrationTransformatorVOLB& transformator,
                                      std::vector<unsigned char>& blob) {
    // Spelled out for the same reason as the QPX block: the mapping is MapVOLBPolynomial2JQF.
    legacy::VOLBCalibrationBlock block{};
    DLMConversionUtil::MapVOLBPolynomial2JQF(block, transformator);
    legacy::appendBlock(blob, block);
}

void SerializePSDTransformatorToBlob(const ICalibrationTransformatorPSD& transformator,
                                     std::vector<unsigned char>& blob) {
    mapAndAppend<legacy::PSDCalibrationBlock>(transformator, blob);
}

}  // namespace qorv::calibration
