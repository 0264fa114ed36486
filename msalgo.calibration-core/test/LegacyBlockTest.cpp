// The legacy fixed-layout calibration blocks, byte for byte. Expected bytes are built field by
// field from the layouts (ExpectedBytes), one block also from literal bytes.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "ExpectedBytes.hpp"
#include "FakeTransformators.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalLinear.hpp"
#include "qorv/calibration/Constants/CreateConstants.hpp"
#include "qorv/calibration/Transformation/CalibrationPolynomialQPX.hpp"
#include "qorv/calibration/Transformation/MeasurementModeInfo.hpp"
#include "serialization/CalibratorUtil.hpp"
#include "transformation/serialization/DLMConversionUtil.hpp"
#include "transformation/serialization/TransformatorBlobSerialization.hpp"

namespace qorv::calibration::test {
namespace {

namespace legacy = zkmlegacy::CALIBRATION;
using Bytes = std::vector<unsigned char>;

// All seven values differ, so two constants written in each other's place change the expected
// bytes.
constexpr double kTimeDelay = 1234.5;
constexpr double kTimeBase = 0.25;
constexpr double kC0 = -0.5;
constexpr double kC1 = 3.5e6;
constexpr double kC2 = 1e-3;
constexpr double kC3 = -7.25e-9;
constexpr double kC4 = 0.125;

// Content the blob already has. Each block must be appended after it, and stored offsets must
// count from the start of the block, not from these bytes.
const std::vector<unsigned char> kPrefix = {0xEE, 0x01};

// Polarity 1, acquisition mode 2, scan mode 3, MS/MS level 4: stored as 1, 2, 4, 3.
IMeasurementModeInfoPtr modeInfo() {
    // The factory takes the acquisition mode before the polarity, while the block stores the
    // polarity first and the MS/MS level before the scan mode. Four different values make a swap
    // of any two visible.
    return Transformation::createMeasurementModeInfo(2, 1, 3, 4);
}

// `bytes` followed by the mode bytes of modeInfo().
ExpectedBytes modeBytes(ExpectedBytes bytes) {
    // The parameter is a copy, so the bytes are added to it and a builder held by the caller stays
    // as it was.
    bytes.u8(1).u8(2).u8(4).u8(3);
    return bytes;
}

// Puts constants and mode information on an affine fake. The blocks are built from what is set
// here, not from the fake's conversions, so any pairing is possible, including the mismatched ones
// of the error tests. Without a third argument the mode pointer is null, which leads to the
// layouts without mode bytes.
ICalibrationTransformatorPtr calibration(const ICalibrationConstantsFunctionalPtr& functional,
                                         const ICalibrationConstantsPhysicalPtr& physical,
                                         const IMeasurementModeInfoPtr& mode = {}) {
    const auto result = makeAffine();
    result->SetFunctionalConstants(functional);
    result->SetPhysicalConstants(physical);
    result->SetMeasurementModeInfo(mode);
    return result;
}

ICalibrationConstantsPhysicalPtr tofPhysical() {
    return Constants::createConstantsPhysicalTof(kTimeDelay, kTimeBase);
}
ICalibrationConstantsFunctionalPtr tof1() {
    return Constants::createConstantsFunctionalTof1(kC0, kC1, kC2);
}
// Either array may be empty, and the mode is handed on unchecked; the tests use 7 as well as 1 to
// 3.
ICalibrationConstantsFunctionalPtr tof1Compensated(const std::vector<double>& temperatures,
                                                   const std::vector<double>& factors, int mode) {
    return Constants::createConstantsFunctionalTof1TemperatureCompensation(
        kC0, kC1, kC2, temperatures, factors, mode);
}
ICalibrationConstantsFunctionalPtr tof2() {
    return Constants::createConstantsFunctionalTof2(kC0, kC1, kC2, kC3, kC4);
}
ICalibrationConstantsFunctionalPtr tof2Compensated(const std::vector<double>& temperatures,
                                                   const std::vector<double>& factors, int mode) {
    return Constants::createConstantsFunctionalTof2TemperatureCompensation(
        kC0, kC1, kC2, kC3, kC4, temperatures, factors, mode);
}
ICalibrationConstantsFunctionalPtr travine() {
    return Constants::createConstantsFunctionalTrap(1.5, -2.5, 3.5e-5);
}
ICalibrationConstantsPhysicalPtr travinePhysical() {
    return Constants::createConstantsPhysicalTrap(100.25, 8.0);
}

// The prefix and the 40 bytes that start each TOF block: two physical constants, then three
// functional ones.
ExpectedBytes tofParameters() {
    ExpectedBytes bytes;
    bytes.raw(kPrefix).f64(kTimeDelay).f64(kTimeBase).f64(kC0).f64(kC1).f64(kC2);
    return bytes;
}

// The 56 bytes that start each TOF2 block: the TOF parameters extended by c3 and c4.
ExpectedBytes tof2Parameters() {
    ExpectedBytes bytes;
    bytes.raw(kPrefix).f64(kTimeDelay).f64(kTimeBase).f64(kC0).f64(kC1).f64(kC2).f64(kC3).f64(kC4);
    return bytes;
}

using Serializer = std::function<void(const ICalibrationTransformator&, Bytes&)>;

// Starts from a fresh prefix on every call, so one comparison checks both the block and that the
// earlier bytes survive.
Bytes serialized(const Serializer& serializer, const ICalibrationTransformatorPtr& calibration) {
    Bytes blob = kPrefix;
    serializer(*calibration, blob);
    return blob;
}

// Each of these two serializers chooses among four layouts, depending on whether the calibration
// has mode information and whether its functional constants are temperature compensated.
const Serializer kTof = SerializeTOFTransformatorToBlob;
const Serializer kTof2 = SerializeTOF2TransformatorToBlob;

TEST(LegacyBlocks, TofBlockIsLittleEndianIEEEDoubles) {
    Bytes blob;
    SerializeTOFTransformatorToBlob(
        *calibration(Constants::createConstantsFunctionalTof1(-0.5, 0.25, 0.0),
                     Constants::createConstantsPhysicalTof(1.0, 2.0)),
        blob);
    // Written out by hand so that byte order does not rest on ExpectedBytes: 1.0 is
    // 0x3FF0000000000000, and with the lowest byte first its F0 3F comes at the end.
    const Bytes expected = {
        0, 0, 0, 0, 0, 0, 0xF0, 0x3F,  // time delay 1.0
        0, 0, 0, 0, 0, 0, 0x00, 0x40,  // time base 2.0
        0, 0, 0, 0, 0, 0, 0xE0, 0xBF,  // c0 -0.5
        0, 0, 0, 0, 0, 0, 0xD0, 0x3F,  // c1 0.25
        0, 0, 0, 0, 0, 0, 0x00, 0x00,  // c2 0
    };
    EXPECT_EQ(blob, expected);
}

TEST(LegacyBlocks, TofBlockFollowsModeInformationAndTemperatureCompensation) {
    // The stored flag is not the compensation mode itself: modes 3 and 1 give 1, mode 2 gives 0
    // and the unknown mode 7 gives 255. Just the first temperature and the first factor are kept,
    // so 30.0 and -2.0 leave no trace, and without a temperature 0.0 is written. In the last case
    // the flag is at 40, the mode bytes at 44, the temperature at 48 and the factor at 56, which
    // ends the block at 64.
    const struct {
        const char* name;
        ICalibrationTransformatorPtr calibration;
        Bytes expected;
    } cases[] = {
        {"plain: 40 bytes", calibration(tof1(), tofPhysical()), tofParameters()},
        {"mode information: 44 bytes", calibration(tof1(), tofPhysical(), modeInfo()),
         modeBytes(tofParameters())},
        {"compensated, mode 3, no temperature: 52 bytes",
         calibration(tof1Compensated({}, {}, 3), tofPhysical()), tofParameters().i32(1).f64(0.0)},
        {"compensated, mode 2: flag 0 and the first temperature",
         calibration(tof1Compensated({25.5, 30.0}, {}, 2), tofPhysical()),
         tofParameters().i32(0).f64(25.5)},
        {"compensated, mode 1: flag 1", calibration(tof1Compensated({25.5}, {}, 1), tofPhysical()),
         tofParameters().i32(1).f64(25.5)},
        {"compensated, mode 7: flag 255",
         calibration(tof1Compensated({25.5}, {}, 7), tofPhysical()),
         tofParameters().i32(255).f64(25.5)},
        {"compensated with mode information: 64 bytes",
         calibration(tof1Compensated({25.5, 30.0}, {1.5, -2.0}, 3), tofPhysical(), modeInfo()),
         modeBytes(tofParameters().i32(1)).f64(25.5).f64(1.5)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(serialized(kTof, c.calibration), static_cast<Bytes>(c.expected)) << c.name;
    }
}

TEST(LegacyBlocks, Tof2BlockFollowsModeInformationAndTemperatureCompensation) {
    // TOF2 blocks store whole arrays behind offsets. Without mode bytes the fixed part is 56 + 4 +
    // 4 + 2 + 2 = 68, so three temperatures end at 92; the mode is stored unchanged and the factor
    // 9.0 is dropped. With mode bytes, four zero bytes follow them, the fixed part ends at 80, two
    // temperatures reach 96 and two factors 112. In that layout mode 3 is stored as 1.
    const struct {
        const char* name;
        ICalibrationTransformatorPtr calibration;
        Bytes expected;
    } cases[] = {
        {"plain: 56 bytes", calibration(tof2(), tofPhysical()), tof2Parameters()},
        {"mode information: 60 bytes", calibration(tof2(), tofPhysical(), modeInfo()),
         modeBytes(tof2Parameters())},
        {"compensated, three temperatures: 92 bytes, the mode as stored",
         calibration(tof2Compensated({20.0, 21.5, -3.0}, {9.0}, 2), tofPhysical()),
         tof2Parameters().i32(2).u32(68).u16(3).zeros(2).f64s({20.0, 21.5, -3.0})},
        {"compensated, no temperature: 68 bytes, offset 0",
         calibration(tof2Compensated({}, {}, 3), tofPhysical()),
         tof2Parameters().i32(3).u32(0).u16(0).zeros(2)},
        {"compensated with mode information: 112 bytes",
         calibration(tof2Compensated({20.0, 21.5}, {0.5, 0.75}, 3), tofPhysical(), modeInfo()),
         modeBytes(tof2Parameters())
             .zeros(4)
             .i32(1)
             .u32(80)
             .u32(96)
             .u16(2)
             .u16(2)
             .f64s({20.0, 21.5})
             .f64s({0.5, 0.75})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(serialized(kTof2, c.calibration), static_cast<Bytes>(c.expected)) << c.name;
    }
}

TEST(LegacyBlocks, TravineLinearAndFtmsBlocks) {
    // The three functional constants come before the two physical ones, the reverse of the TOF
    // blocks.
    EXPECT_EQ(
        serialized(SerializeTravineTransformatorToBlob, calibration(travine(), travinePhysical())),
        static_cast<Bytes>(
            ExpectedBytes().raw(kPrefix).f64(1.5).f64(-2.5).f64(3.5e-5).f64(100.25).f64(8.0)));
    // The linear block holds its two functional constants alone; the TOF constants set on the
    // calibration do not appear in it.
    EXPECT_EQ(
        serialized(SerializeLinearTransformatorToBlob,
                   calibration(boost::make_shared<Constants::CalibrationConstantsFunctionalLinear>(
                                   0.75, -12.5),
                               tofPhysical())),
        static_cast<Bytes>(ExpectedBytes().raw(kPrefix).f64(0.75).f64(-12.5)));

    // The fake is created with raw mode 1, and the blocks below carry that 1 even where the
    // functional constants were made with raw mode 0. The calibration mode is likewise set on the
    // transformator itself, apart from the mode given to the constants.
    const auto ftms = [](const ICalibrationConstantsFunctionalPtr& functional, int calibMode) {
        const auto result = boost::make_shared<FakeFtmsTransformator>(1);
        result->SetFunctionalConstants(functional);
        result->SetPhysicalConstants(Constants::createConstantsPhysicalFtms(1e4, 5e5, 65536));
        result->SetCalibMode(calibMode);
        Bytes blob = kPrefix;
        SerializeFTMSTransformatorToBlob(*result, blob);
        return blob;
    };
    // Mode 4: alpha 0 and flag 0 whatever the constants hold.
    EXPECT_EQ(ftms(Constants::createConstantsFunctionalFtms04(-2.5, 7.5e6, 4, 1), 4),
              static_cast<Bytes>(ExpectedBytes()
                                     .raw(kPrefix)
                                     .i32(4)
                                     .f64(0.0)
                                     .f64(-2.5)
                                     .f64(7.5e6)
                                     .i32(0)
                                     .i32(65536)
                                     .i32(1)
                                     .f64(1e4)
                                     .f64(5e5)));
    // Mode 3: alpha and the quadratic flag, which FTMS1356 constants set for modes 3 and 6.
    EXPECT_EQ(ftms(Constants::createConstantsFunctionalFtms1356(0.5, -2.5, 7.5e6, 3, 0), 3),
              static_cast<Bytes>(ExpectedBytes()
                                     .raw(kPrefix)
                                     .i32(3)
                                     .f64(0.5)
                                     .f64(-2.5)
                                     .f64(7.5e6)
                                     .i32(1)
                                     .i32(65536)
                                     .i32(1)
                                     .f64(1e4)
                                     .f64(5e5)));
}

TEST(LegacyBlocks, QPXBlockFollowsTheWrappedCalibrationsBlock) {
    const std::vector<double> coefficients = {1.0, -2.0, 0.5, 1e-7, -3.25};
    // The decorator wraps the affine fake, whose own block must come first.
    const auto qpx = [](const std::vector<double>& values, bool use) {
        const FakeQPXDecorator decorator(
            makeAffine(),
            boost::make_shared<Transformation::CalibrationPolynomialQPX>(values, 0.001, -2e-6,
                                                                         100.0, 3000.0),
            use);
        Bytes blob = kPrefix;
        decorator.SerializeToBlob(blob);
        return blob;
    };
    // Four doubles take 32 bytes, the use flag, a zero byte and the 16-bit count reach 36, and the
    // offset ends the fixed part at 40. That offset counts from the start of the QPX part, neither
    // from the prefix nor from the wrapped calibration's block.
    const auto fixedPart = [](bool use, std::uint16_t count) {
        ExpectedBytes bytes;
        bytes.raw(kPrefix).raw(kAffineBlob).f64(0.001).f64(-2e-6).f64(100.0).f64(3000.0);
        bytes.u8(use ? 1 : 0).u8(0).u16(count).u32(40);
        return bytes;
    };
    EXPECT_EQ(qpx(coefficients, true), static_cast<Bytes>(fixedPart(true, 5).f64s(coefficients)));
    // Without coefficients the offset is still 40 and the count is 0, unlike the compensated TOF2
    // block, which writes offset 0 for an empty array.
    EXPECT_EQ(qpx({}, false), static_cast<Bytes>(fixedPart(false, 0)));
}

TEST(LegacyBlocks, ArraysBeyondA16BitCountAreRefusedWithoutWritingTheBlock) {
    // One more than a 16-bit count can hold: cut to 16 bits, 65536 would be stored as 0 and a
    // reader would take the array for empty.
    const std::vector<double> tooMany(65536, 1.0);
    const FakeQPXDecorator decorator(
        makeAffine(),
        boost::make_shared<Transformation::CalibrationPolynomialQPX>(tooMany, 0.0, 0.0, 0.0, 1.0),
        true);
    Bytes blob;
    // The wrapped calibration appends its block before the polynomial is checked, so a caller that
    // catches this error has a blob that has already grown.
    EXPECT_THROW(decorator.SerializeToBlob(blob), std::invalid_argument);
    EXPECT_EQ(blob, kAffineBlob) << "the wrapped calibration's block stays";

    blob.clear();
    // TOF2 has no wrapped calibration, so both refusals below leave the blob empty.
    EXPECT_THROW(SerializeTOF2TransformatorToBlob(
                     *calibration(tof2Compensated(tooMany, {}, 2), tofPhysical()), blob),
                 std::invalid_argument);
    // The factors are checked with mode information present, because the layout without it does
    // not store them.
    EXPECT_THROW(
        SerializeTOF2TransformatorToBlob(
            *calibration(tof2Compensated({1.0}, tooMany, 3), tofPhysical(), modeInfo()), blob),
        std::invalid_argument);
    EXPECT_TRUE(blob.empty());

    // The largest count that fits. The block then has 68 + 8 * 65535 = 524348 bytes, and the count
    // at offset 64 is 0xFFFF, so both of its bytes are 0xFF.
    const std::vector<double> most(65535, 2.0);
    SerializeTOF2TransformatorToBlob(*calibration(tof2Compensated(most, {}, 2), tofPhysical()),
                                     blob);
    ASSERT_EQ(blob.size(), 68u + 8u * 65535u);
    EXPECT_EQ(blob[64], 0xFF);
    EXPECT_EQ(blob[65], 0xFF);
}

// One row of an error table: an action that must throw, and the exact text it must throw with.
struct ErrorCase {
    const char* name;
    std::function<void(Bytes&)> serialize;
    std::string message;
    // Errors are expected as std::invalid_argument unless this is set, so most rows leave it out.
    bool runtimeError = false;
};

// The first failing check decides the error, and nothing is appended.
void expectErrors(const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
        Bytes blob = kPrefix;
        try {
            c.serialize(blob);
            // Unlike FAIL, this does not leave the function, so the remaining rows still run.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::invalid_argument& error) {
            // The two caught types are siblings under std::exception, so the order of the handlers
            // does not matter. An exception of another type leaves the loop and fails the whole
            // test.
            EXPECT_FALSE(c.runtimeError) << c.name;
            EXPECT_EQ(std::string(error.what()), c.message) << c.name;
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(c.runtimeError) << c.name;
            EXPECT_EQ(std::string(error.what()), c.message) << c.name;
        }
        // Meaningful for the rows that serialize: a failed mapping must not leave part of a block
        // behind. Actions made by `mapped` do not touch the blob.
        EXPECT_EQ(blob, kPrefix) << c.name;
    }
}

// Calls the mapping for one block type directly. That is needed for errors the serializers do not
// reach: given a calibration without mode information, they choose a layout without mode bytes and
// so do not ask the reference mapping to report the lack.
template <class Block>
std::function<void(Bytes&)> mapped(ICalibrationTransformatorPtr calibration) {
    // The pointer is captured by value, which keeps the calibration alive after the temporary in
    // the table is gone.
    return [calibration](Bytes&) {
        Block block{};
        DLMConversionUtil::MapDLM2JQF(block, *calibration);
    };
}

// Goes the usual way, so the row also covers the serializer's choice of the layout that then
// fails.
std::function<void(Bytes&)> through(const Serializer& serializer,
                                    ICalibrationTransformatorPtr calibration) {
    return [serializer, calibration](Bytes& blob) { serializer(*calibration, blob); };
}

// Some messages contain long runs of spaces, and their exact lengths count, since the texts are
// compared in full.
std::string blanks(std::size_t n) {
    return std::string(n, ' ');
}

TEST(LegacyBlocks, TofMappingsNameWhatTheCalibrationLacks) {
    const std::string refHead = "qorv::calibration::DLMConversionUtil::MapDLM2JQF(" + blanks(62) +
                                "TOFCalibrationRefBlock& constantsJQF, "
                                "ICalibrationTransformatorConstPtr transformer ):" +
                                blanks(62);
    // Two errors share this signature text but pad it differently, 63 spaces when the mode
    // information is absent and 62 when the constants are not compensated, so the padding stays in
    // the rows.
    const std::string corrRef =
        "TOFCORRCalibrationRefBlock& constantsJQF, "
        "ICalibrationTransformatorConstPtr transformer):";
    // Rows with `mapped` are those where kTof would have picked another layout, such as a plain
    // TOF1 calibration for a compensated block. The last two rows show a difference between
    // layouts: with mode information an empty temperature or factor array is an error, while the
    // compensated block without it accepts no temperatures and writes 0.0.
    expectErrors({
        {"plain, physical not TOF", through(kTof, calibration(tof1(), travinePhysical())),
         "qorv::calibration::DLMConversionUtil::MapDLM2JQF: transformer-GetPhysicalConstants() is "
         "not of type ICalibrationConstantsPhysicalTOF."},
        {"plain, functional not TOF1", through(kTof, calibration(travine(), tofPhysical())),
         "qorv::calibration::DLMConversionUtil::MapDLM2JQF: transformer.GetFunctionalConstants() "
         "is not of type ICalibrationConstantsFunctionalTOF1Ptr."},
        {"reference, no mode",
         mapped<legacy::TOFCalibrationRefBlock>(calibration(tof1(), tofPhysical())),
         refHead + "additional parameter interface missing"},
        {"reference, physical not TOF",
         through(kTof, calibration(tof1(), travinePhysical(), modeInfo())),
         refHead + "transformer.GetPhysicalConstants(): not a TOF calibrator"},
        {"reference, functional not TOF1",
         through(kTof, calibration(tof2(), tofPhysical(), modeInfo())),
         refHead + "transformer.GetFunctionalConstants(): not a TOF calibrator"},
        {"compensated, not compensated",
         mapped<legacy::TOFCORRCalibrationBlock>(calibration(tof1(), tofPhysical())),
         "qorv::calibration::DLMConversionUtil::MapDLM2JQF(" + blanks(61) +
             "TOFCORRCalibrationBlock& constantsJQF, ICalibrationTransformatorConstPtr "
             "transformer )" +
             blanks(61) +
             "transformer.GetFunctionalConstants() is not of type "
             "ICalibrationConstantsFunctionalTemperatureCompensation" +
             blanks(61) + "(not a temperature compensated transformator)"},
        {"compensated, physical not TOF",
         through(kTof, calibration(tof1Compensated({1.0}, {}, 1), travinePhysical())),
         "qorv::calibration::DLMConversionUtil::MapDLM2JQF: transformer-GetPhysicalConstants() is "
         "not of type ICalibrationConstantsPhysicalTOF."},
        {"compensated reference, no mode",
         mapped<legacy::TOFCORRCalibrationRefBlock>(
             calibration(tof1Compensated({1.0}, {1.0}, 1), tofPhysical())),
         "qorv::calibration::DLMConversionUtil::MapDLM2JQF(" + blanks(63) + corrRef + blanks(63) +
             "additional parameter interface missing"},
        {"compensated reference, not compensated",
         mapped<legacy::TOFCORRCalibrationRefBlock>(calibration(tof1(), tofPhysical(), modeInfo())),
         "qorv::calibration::DLMConversionUtil::MapDLM2JQF(" + blanks(62) + corrRef + blanks(62) +
             "not a temperature compensated transformator"},
        {"compensated reference, no temperature",
         through(kTof, calibration(tof1Compensated({}, {1.0}, 1), tofPhysical(), modeInfo())),
         "Invalid reference calibrator: no temperatures"},
        {"compensated reference, no correction factor",
         through(kTof, calibration(tof1Compensated({1.0}, {}, 1), tofPhysical(), modeInfo())),
         "Invalid reference calibrator: no correction factors"},
    });
}

TEST(LegacyBlocks, Tof2MappingsNameWhatTheCalibrationLacks) {
    // The heads are not uniform: this one starts with the namespace, the two for the reference
    // blocks do not.
    const std::string plainHead =
        "qorv::calibration::DLMConversionUtil::MapDLM2JQF(TOF2CalibrationBlock& constantsJQF, "
        "ICalibrationTransformatorConstPtr transformer): ";
    const std::string refHead =
        "DLMConversionUtil::MapDLM2JQF(TOF2CalibrationRefBlock& constantsJQF, "
        "ICalibrationTransformatorConstPtr transformer): ";
    const std::string corrRefHead =
        "DLMConversionUtil::MapDLM2JQF(Tof2TempCorrCalibrationRefBlock& constantsJQF, "
        "ICalibrationTransformatorConstPtr transformer): ";
    // Shared by two rows. A compensated calibration with TOF1 constants is reported with the
    // signature of the plain TOF2 block, not with that of the compensated one, so changing the
    // plain text changes both errors.
    const std::string notTof2 = plainHead +
                                "transformer.GetFunctionalConstants() is not of type "
                                "ICalibrationConstantsFunctionalTOF2";
    // As with TOF, an empty temperature or factor array is refused when mode information is
    // present, whereas the compensated block without it stores offset 0 and count 0. In the row
    // for constants that are not compensated the last run has 66 spaces and the two before it 65.
    expectErrors({
        {"plain, physical not TOF", through(kTof2, calibration(tof2(), travinePhysical())),
         plainHead +
             "transformer.GetPhysicalConstants() is not of type ICalibrationConstantsPhysicalTOF"},
        {"plain, functional not TOF2", through(kTof2, calibration(tof1(), tofPhysical())), notTof2},
        {"reference, no mode",
         mapped<legacy::TOF2CalibrationRefBlock>(calibration(tof2(), tofPhysical())),
         refHead + "reference measurement mode info missing"},
        {"reference, physical not TOF",
         through(kTof2, calibration(tof2(), travinePhysical(), modeInfo())),
         refHead + "not a TOF calibrator (dynamic cast of physConsts to "
                   "ICalibrationConstantsPhysicalTOF failed)."},
        {"reference, functional not TOF2",
         through(kTof2, calibration(tof1(), tofPhysical(), modeInfo())),
         refHead + "not a TOF2 calibrator (dynamic cast of funcConsts to "
                   "ICalibrationConstantsFunctionalTOF2 failed)."},
        {"compensated, physical not TOF",
         through(kTof2, calibration(tof2Compensated({1.0}, {}, 2), travinePhysical())),
         "qorv::calibration::DLMConversionUtil::MapDLM2JQF(Tof2TempCorrCalibrationBlock& "
         "constantsJQF, ICalibrationTransformatorConstPtr transformer)" +
             blanks(61) +
             "transformer.GetPhysicalConstants() is not of type ICalibrationConstantsPhysicalTOF" +
             blanks(61) + "(not a TOF transformer)"},
        {"compensated, functional not TOF2",
         through(kTof2, calibration(tof1Compensated({1.0}, {}, 2), tofPhysical())), notTof2},
        {"compensated, not compensated",
         mapped<legacy::Tof2TempCorrCalibrationBlock>(calibration(tof2(), tofPhysical())),
         "qorv::calibration::DLMConversionUtil::MapDLM2JQF(" + blanks(65) +
             "Tof2TempCorrCalibrationBlock& constantsJQF, ICalibrationTransformatorConstPtr "
             "transformer)" +
             blanks(65) +
             "transformer.GetFunctionalConstants() is not of type "
             "ICalibrationConstantsFunctionalTemperatureCompensationPtr" +
             blanks(66) + "(not a temperature compensated transformator)"},
        {"compensated reference, no mode",
         mapped<legacy::Tof2TempCorrCalibrationRefBlock>(
             calibration(tof2Compensated({1.0}, {1.0}, 1), tofPhysical())),
         corrRefHead + "reference measurement mode info missing"},
        {"compensated reference, not compensated",
         mapped<legacy::Tof2TempCorrCalibrationRefBlock>(
             calibration(tof2(), tofPhysical(), modeInfo())),
         corrRefHead + "not a temperature compensated transformer"},
        {"compensated reference, no temperature",
         through(kTof2, calibration(tof2Compensated({}, {1.0}, 1), tofPhysical(), modeInfo())),
         "Invalid reference calibrator: no temperatures"},
        {"compensated reference, no correction factor",
         through(kTof2, calibration(tof2Compensated({1.0}, {}, 1), tofPhysical(), modeInfo())),
         "Invalid reference calibrator: no correction factors"},
    });
}

TEST(LegacyBlocks, OtherMappingsNameWhatTheCalibrationLacks) {
    // Returns an action that owns the fake through the captured shared pointer. The calibration
    // mode is set separately from the constants, so a row can ask for a mode its constants do not
    // suit.
    const auto ftms = [](const ICalibrationConstantsFunctionalPtr& functional,
                         const ICalibrationConstantsPhysicalPtr& physical, int calibMode) {
        const auto result = boost::make_shared<FakeFtmsTransformator>(0);
        result->SetFunctionalConstants(functional);
        result->SetPhysicalConstants(physical);
        result->SetCalibMode(calibMode);
        return [result](Bytes& blob) { SerializeFTMSTransformatorToBlob(*result, blob); };
    };
    // Both objects are shared by the FTMS rows, so those rows differ mainly in the mode.
    const auto ftmsPhysical = Constants::createConstantsPhysicalFtms(1.0, 2.0, 3);
    const auto ftms04 = Constants::createConstantsFunctionalFtms04(1.0, 2.0, 0, 0);
    const std::string ftmsHead =
        "DLMConversionUtil::MapDLM2JQF(FTMSCalibrationBlock& constantsJQF, "
        "ICalibrationTransformatorFTMSPtr transformer: ";
    // Mode 2 is the exception among the FTMS rows: it belongs to the modes the message lists as
    // possible but has no block, and it is reported as std::runtime_error. Modes 7 and -1, just
    // outside the list on either side, are invalid arguments, as is mode 5 with constants of the
    // FTMS04 kind.
    expectErrors({
        {"ion trap, functional not Travine",
         through(SerializeTravineTransformatorToBlob, calibration(tof1(), travinePhysical())),
         "DLMConversionUtil::MapDLM2JQF: transformer.GetFunctionalConstants() is not an Travine "
         "transformator"},
        {"ion trap, physical not Travine",
         through(SerializeTravineTransformatorToBlob, calibration(travine(), tofPhysical())),
         "DLMConversionUtil::MapDLM2JQF: transformer.GetPhysicalConstants() is not an Travine "
         "transformator"},
        {"linear, functional not linear",
         through(SerializeLinearTransformatorToBlob, calibration(tof1(), tofPhysical())),
         "qorv::calibration::DLMConversionUtil::MapDLM2JQF(LINEARCalibrationBlock& constantsJQF, "
         "ICalibrationTransformatorConstPtr transformer): transformer.GetFunctionalConstants() is "
         "not a linear transformator"},
        {"FTMS, physical not FTMS", ftms(ftms04, tofPhysical(), 0),
         ftmsHead + "not an FTMS transformator"},
        {"FTMS, mode 2", ftms(ftms04, ftmsPhysical, 2),
         "MapDLM2JQF: CalibMode 2 not implemented [QZ].", true},
        {"FTMS, mode 7", ftms(ftms04, ftmsPhysical, 7),
         "MapDLM2JQF: Invalid FTMS Mode: 0, 1, 2, 3, 4, 5 and 6 are possible, got 7"},
        {"FTMS, mode -1", ftms(ftms04, ftmsPhysical, -1),
         "MapDLM2JQF: Invalid FTMS Mode: 0, 1, 2, 3, 4, 5 and 6 are possible, got -1"},
        {"FTMS, mode 5 with FTMS04 constants", ftms(ftms04, ftmsPhysical, 5),
         ftmsHead + "calib mode 5 needs functional constants of type "
                    "ICalibrationConstantsFunctionalFTMS1356"},
        {"write failure",
         [](Bytes& blob) {
             // A byte count of -1 makes the write report failure, which WriteAndThrow turns into a
             // std::runtime_error. The blob must keep its prefix here too.
             legacy::CalibBlobWriteAccess access(blob);
             legacy::CalibratorUtil::WriteAndThrow(access, blob.data(), -1);
         },
         "WriteAndThrow: fileAccess.Write(pBuffer, Bytes) is false: "
         "CZKMBaseException::WRITE_NUMBER_OF_BYTES",
         true},
        {"TOF parameters from physical constants, not TOF",
         [](Bytes&) {
             // Calls the helper that fills in the physical part directly, since its message
             // differs from those of the block mappings.
             legacy::_TOF_CAL_PARAM parameters;
             DLMConversionUtil::MapTOFPhysicalConstants2JQF(travinePhysical(), parameters);
         },
         "Physical constants not of type ICalibrationConstantsPhysicalTOF."},
    });
}

TEST(LegacyBlocks, TofParametersFromPhysicalConstantsAlone) {
    legacy::_TOF_CAL_PARAM parameters;
    // A value put in beforehand shows that the mapping sets the functional constants as well,
    // instead of leaving them alone.
    parameters.c0 = 99.0;
    DLMConversionUtil::MapTOFPhysicalConstants2JQF(tofPhysical(), parameters);
    EXPECT_EQ(parameters.timeDelay, kTimeDelay);
    EXPECT_EQ(parameters.timeBase, kTimeBase);
    // Without functional constants the parameters become 0, 1 and 0, whatever they held before.
    EXPECT_EQ(parameters.c0, 0.0);
    EXPECT_EQ(parameters.c1, 1.0);
    EXPECT_EQ(parameters.c2, 0.0);
}

}  // namespace
}  // namespace qorv::calibration::test
