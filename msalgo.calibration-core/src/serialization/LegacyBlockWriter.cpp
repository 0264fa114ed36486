/*
 * Turns each kind of legacy calibration block into bytes and appends them to the caller's vector.
 * Each appendBlock overload follows the same path: count the arrays if there are any, size a
 * zero-filled image, put the fields at fixed offsets, then hand the finished image to append.
 * Counting comes first because the image size and the array offsets depend on it. The target
 * vector is touched only in the last step, so an exception in an earlier one leaves it unchanged.
 */
#include "serialization/LegacyBlockWriter.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "qorv/diag/Raise.hpp"
#include "serialization/CalibratorUtil.hpp"
#include "serialization/LittleEndianImage.hpp"

namespace qorv::zkmlegacy::CALIBRATION {

namespace {

// Sizes in bytes of the fixed part of each block. Where arrays follow, the fixed size is also the
// offset of the first array, so changing one moves the data as well as the end of the block.
constexpr std::size_t kDouble = 8;
constexpr std::size_t kTofParameters = 40;
constexpr std::size_t kTof2Parameters = 56;
constexpr std::size_t kModeBytes = 4;
constexpr std::size_t kTofCorr = 52;
constexpr std::size_t kTofCorrRef = 64;
constexpr std::size_t kTof2TempCorrFixed = 68;
constexpr std::size_t kTof2TempCorrRefFixed = 80;
constexpr std::size_t kFtms = 56;
constexpr std::size_t kIonTrap = 40;
constexpr std::size_t kLinear = 16;
constexpr std::size_t kQpxFixed = 40;
constexpr std::size_t kVolbFixed = 104;
constexpr std::size_t kPsdFixed = 104;
constexpr std::size_t kPsdArrays = 3;

// Fills bytes 0 to 39. The order of the list is the stored order, because putDoubles places the
// values 8 bytes apart. Blocks that derive from the parameters and blocks that hold them as a
// member both use this.
void putTof(LittleEndianImage& image, const _TOF_CAL_PARAM& tof) {
    image.putDoubles(0, {tof.timeDelay, tof.timeBase, tof.c0, tof.c1, tof.c2});
}

// Fills bytes 0 to 55, so the first field after TOF2 parameters goes to offset 56.
void putTof2(LittleEndianImage& image, const _TOF2_CAL_PARAM& tof2) {
    image.putDoubles(0,
                     {tof2.timeDelay, tof2.timeBase, tof2.c0, tof2.c1, tof2.c2, tof2.c3, tof2.c4});
}

void putMode(LittleEndianImage& image, std::size_t offset, const MeasurementModeBytes& mode) {
    image.putU8(offset, mode.polarity);
    image.putU8(offset + 1, mode.acquisitionMode);
    image.putU8(offset + 2, mode.msmsLevel);
    image.putU8(offset + 3, mode.scanMode);
}

// The value of a 16-bit count field; an array it cannot count is refused before anything is
// written, so no block ever claims fewer values than follow it.
std::uint16_t countOf(const std::vector<double>& values, const char* what) {
    // A cast without this check would wrap: 65537 values would be stored as a count of 1.
    if (values.size() > std::numeric_limits<std::uint16_t>::max()) {
        QORV_RAISE_TRACED(
            std::invalid_argument(std::string("legacy calibration block: ") + what + " holds " +
                                  std::to_string(values.size()) +
                                  " values, more than the 65535 that its count field can hold"));
    }
    return static_cast<std::uint16_t>(values.size());
}

// The offset field of an array: where it starts, or 0 when it is empty.
std::uint32_t offsetOf(const std::vector<double>& values, std::size_t start) {
    // The cast loses nothing, because countOf limits each array to 65535 values: the largest
    // start, that of the third PSD array, is 104 + 2 * 8 * 65535 = 1048664.
    return values.empty() ? 0 : static_cast<std::uint32_t>(start);
}

// The image is a buffer separate from the blob, so growing the blob cannot invalidate the bytes
// being copied.
void append(std::vector<unsigned char>& blob, const LittleEndianImage& image) {
    CalibBlobWriteAccess access(blob);
    const std::vector<unsigned char>& bytes = image.bytes();
    CalibratorUtil::WriteAndThrow(access, bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

}  // namespace

void appendBlock(std::vector<unsigned char>& blob, const RWAdapter<_TOF_CAL_PARAM>& block) {
    LittleEndianImage image(kTofParameters);
    putTof(image, block);
    append(blob, image);
}

void appendBlock(std::vector<unsigned char>& blob, const TOFCalibrationRefBlock& block) {
    LittleEndianImage image(kTofParameters + kModeBytes);
    // The block converts to its parameter base here; the mode it adds is not part of that base and
    // is written separately.
    putTof(image, block);
    putMode(image, kTofParameters, block.mode);
    append(blob, image);
}

void appendBlock(std::vector<unsigned char>& blob, const TOFCORRCalibrationBlock& block) {
    LittleEndianImage image(kTofCorr);
    putTof(image, block.tof);
    image.putInt32(40, block.compensationFlag);
    // The temperature directly follows the 4-byte flag at 40, without padding to a multiple of 8.
    // A copy of the struct could have such a gap, which is why fields are put one by one.
    image.putDouble(44, block.temperature);
    append(blob, image);
}

void appendBlock(std::vector<unsigned char>& blob, const TOFCORRCalibrationRefBlock& block) {
    LittleEndianImage image(kTofCorrRef);
    putTof(image, block.tof);
    image.putInt32(40, block.compensationFlag);
    putMode(image, 44, block.mode);
    image.putDouble(48, block.temperature);
    image.putDouble(56, block.correctionFactor);
    append(blob, image);
}

void appendBlock(std::vector<unsigned char>& blob, const TOF2CalibrationBlock& block) {
    LittleEndianImage image(kTof2Parameters);
    putTof2(image, block);
    append(blob, image);
}

void appendBlock(std::vector<unsigned char>& blob, const TOF2CalibrationRefBlock& block) {
    LittleEndianImage image(kTof2Parameters + kModeBytes);
    putTof2(image, block);
    putMode(image, kTof2Parameters, block.mode);
    append(blob, image);
}

void appendBlock(std::vector<unsigned char>& blob, const Tof2TempCorrCalibrationBlock& block) {
    const std::uint16_t temperatures = countOf(block.temperatures, "the temperature array");
    // Three temperatures give 68 + 24 = 92 bytes, an offset field of 68 and a count of 3. Bytes 66
    // and 67 are never set and stay zero.
    LittleEndianImage image(kTof2TempCorrFixed + kDouble * temperatures);
    putTof2(image, block.tof2);
    image.putInt32(56, block.compensationMode);
    image.putU32(60, offsetOf(block.temperatures, kTof2TempCorrFixed));
    image.putU16(64, temperatures);
    image.putDoubles(kTof2TempCorrFixed, block.temperatures);
    append(blob, image);
}

void appendBlock(std::vector<unsigned char>& blob, const Tof2TempCorrCalibrationRefBlock& block) {
    const std::uint16_t temperatures = countOf(block.temperatures, "the temperature array");
    const std::uint16_t factors = countOf(block.correctionFactors, "the correction-factor array");
    // The factors start right after the last temperature: with 2 temperatures and 3 factors they
    // start at 80 + 16 = 96 and the block ends at 96 + 24 = 120. Without temperatures they start
    // at 80.
    const std::size_t factorsStart = kTof2TempCorrRefFixed + kDouble * temperatures;
    LittleEndianImage image(factorsStart + kDouble * factors);
    putTof2(image, block.tof2);
    putMode(image, 56, block.mode);
    image.putInt32(64, block.compensationFlag);
    image.putU32(68, offsetOf(block.temperatures, kTof2TempCorrRefFixed));
    image.putU32(72, offsetOf(block.correctionFactors, factorsStart));
    image.putU16(76, temperatures);
    image.putU16(78, factors);
    image.putDoubles(kTof2TempCorrRefFixed, block.temperatures);
    image.putDoubles(factorsStart, block.correctionFactors);
    append(blob, image);
}

void appendBlock(std::vector<unsigned char>& blob, const FTMSCalibrationBlock& block) {
    LittleEndianImage image(kFtms);
    image.putInt32(0, block.calibMode);
    // The doubles are split into two runs, 4 to 27 and 40 to 55, because three integers lie
    // between them.
    image.putDoubles(4, {block.alpha, block.beta, block.freqHigh});
    image.putInt32(28, block.quadraticFlag);
    image.putInt32(32, block.size);
    image.putInt32(36, block.ftmsRawMode);
    image.putDoubles(40, {block.freqLow, block.freqWidth});
    append(blob, image);
}

void appendBlock(std::vector<unsigned char>& blob, const RWAdapter<_ION_TRAP_CAL_PARAM>& block) {
    LittleEndianImage image(kIonTrap);
    image.putDoubles(
        0, {block.c0, block.c1, block.c2, block.beginRawMass, block.measurementsPerRawMass});
    append(blob, image);
}

void appendBlock(std::vector<unsigned char>& blob, const LINEARCalibrationBlock& block) {
    LittleEndianImage image(kLinear);
    image.putDoubles(0, {block.c0, block.c1});
    append(blob, image);
}

void appendBlock(std::vector<unsigned char>& blob, const QPXCalibrationBlock& block) {
    const std::uint16_t coefficients = countOf(block.coefficients, "the QPX coefficient array");
    LittleEndianImage image(kQpxFixed + kDouble * coefficients);
    image.putDoubles(0, {block.c0, block.c2, block.minMass, block.maxMass});
    image.putU8(32, block.useQpx);
    // Byte 33 is skipped and stays zero, which puts the count at an even offset.
    image.putU16(34, coefficients);
    image.putU32(36, static_cast<std::uint32_t>(kQpxFixed));  // written also without coefficients
    image.putDoubles(kQpxFixed, block.coefficients);
    append(blob, image);
}

void appendBlock(std::vector<unsigned char>& blob, const VOLBCalibrationBlock& block) {
    const std::uint16_t coefficients = countOf(block.coefficients, "the VOLB coefficient array");
    LittleEndianImage image(kVolbFixed + kDouble * coefficients);
    putTof(image, block.tof);
    image.putDoubles(40, {block.calibrationParentMass, block.minCalibTime, block.maxCalibTime,
                          block.parentMass, block.volbTime, block.correctionTime});
    image.putInt32(88, block.minIndex);
    image.putInt32(92, block.maxIndex);
    image.putU8(96, block.ignoreIndexRange);
    // This field starts at 98, not at a multiple of 4, and ends just before the count at 102. Byte
    // 97 stays zero.
    image.putU32(98, static_cast<std::uint32_t>(kVolbFixed));  // written also without coefficients
    image.putU16(102, coefficients);
    image.putDoubles(kVolbFixed, block.coefficients);
    append(blob, image);
}

void appendBlock(std::vector<unsigned char>& blob, const PSDCalibrationBlock& block) {
    // The position in this list selects the name, offset field, count field and place of the data
    // for each array, so both lists must keep the same order.
    const std::array<const std::vector<double>*, kPsdArrays> arrays = {
        &block.firstArray, &block.spcCoefficients, &block.ocpCoefficients};
    const std::array<const char*, kPsdArrays> names = {
        "the first PSD array", "the SPC coefficient array", "the OCP coefficient array"};
    std::array<std::uint16_t, kPsdArrays> counts{};
    std::array<std::size_t, kPsdArrays> starts{};
    std::size_t end = kPsdFixed;
    // Each array starts where the one before it ended. Lengths 0, 2 and 1 give starts 104, 104 and
    // 120 and an end of 128. All counts are checked here, before the image is built.
    for (std::size_t i = 0; i < kPsdArrays; ++i) {
        counts[i] = countOf(*arrays[i], names[i]);
        starts[i] = end;
        end += kDouble * counts[i];
    }
    LittleEndianImage image(end);
    putTof(image, block.tof);
    image.putDoubles(40, {block.uRefFull, block.uSegment, block.parentMass, block.calibrationMass});
    image.putInt32(72, block.minArgument);
    image.putInt32(76, block.maxArgument);
    image.putInt32(80, block.psdMode);
    for (std::size_t i = 0; i < kPsdArrays; ++i) {
        // For those lengths the offset fields at 84, 88 and 92 hold 0, 104 and 120: the empty
        // array stores 0 although its computed start is 104. The counts at 96, 98 and 100 hold 0,
        // 2 and 1.
        image.putU32(84 + 4 * i, offsetOf(*arrays[i], starts[i]));
        image.putU16(96 + 2 * i, counts[i]);
        image.putDoubles(starts[i], *arrays[i]);
    }
    append(blob, image);
}

}  // namespace qorv::zkmlegacy::CALIBRATION
