// The legacy blocks and calibrator records of the VOLB and PSD calibrations: golden bytes at the
// layout's offsets, the arrays' offsets and counts, the mappings' errors, and the records with
// the QPX block that reads back.

#include <cstdint>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "ErrorKinds.hpp"
#include "ExpectedBytes.hpp"
#include "FragmentModels.hpp"
#include "ModelFixtures.hpp"
#include "qorv/calibration/DeserializeFromStringQPX.hpp"
#include "qorv/calibration/ICalibrationPolynomialQPX.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"
#include "qorv/calibration/ICalibrationSerializationTransformators.hpp"

namespace qorv::calibration::testing {
namespace {

using test::ExpectedBytes;
using Bytes = std::vector<unsigned char>;

// Stands in the blob before a block is appended. A serializer that cleared the blob would lose
// these bytes, and one that counted array offsets from the start of the blob instead of the start
// of the block would write 106 where 104 is expected.
const Bytes kPrefix = {0xEE, 0x01};

// A base with time delay 1234.5 and time base 0.25 (and TOF1 constants the VOLB block omits).
ICalibrationTransformatorPtr volbBase() {
    // The 7, 8 and 9 must not reach the block: the golden bytes hold 0, 1 and 0 in the three
    // places after the time base.
    return Transformation::CalibrationTransformatorFactory().createTransformatorTof(1234.5, 0.25,
                                                                                    7.0, 8.0, 9.0);
}

// Every number differs from the others, so two fields written in each other's place change the
// bytes. The minimum index is negative and the maximum, 70000, does not fit 16 bits, which pins
// both as signed 32-bit fields.
VolbSetup volbSetup() {
    VolbSetup setup;
    setup.volbCoefficients = {0.5, -1.25, 3.0};
    setup.calibrationParentMass = 512.25;
    setup.parentMass = 640.5;
    setup.minCalibTime = 20.0;
    setup.maxCalibTime = 5000.0;
    setup.minIndex = -3;
    setup.maxIndex = 70000;
    setup.correctionTime = 12.5;
    setup.volbTime = 7.75;
    setup.ignoreIndexRange = true;
    return setup;
}

TEST(FragmentBlocks, VolbBlockByteForByte) {
    const auto volb = volbSetup().make(volbBase());
    Bytes blob = kPrefix;
    volb->SerializeToBlob(blob);
    // Five doubles take 40 bytes and six more reach 88; the two indices end at 96, the flag byte
    // and a zero byte at 98. The array offset therefore sits unaligned at 98 and the count at 102,
    // which closes the fixed part at 104, the very value stored as the offset. The block is
    // packed, so a compiler-padded struct would not match.
    const Bytes expected = ExpectedBytes()
                               .raw(kPrefix)
                               .f64s({1234.5, 0.25, 0.0, 1.0, 0.0})
                               .f64s({512.25, 20.0, 5000.0, 640.5, 7.75, 12.5})
                               .i32(-3)
                               .i32(70000)
                               .u8(1)
                               .u8(0)
                               .u32(104)
                               .u16(3)
                               .f64s({0.5, -1.25, 3.0});
    EXPECT_EQ(blob, expected);
    EXPECT_EQ(blob.size(), 2u + 104u + 24u);
}

// An empty array keeps offset 104, the end of the block, with count 0. The PSD block differs here:
// it writes offset 0 for an empty array.
TEST(FragmentBlocks, VolbBlockWithoutCoefficientsStillNamesItsOffset) {
    VolbSetup setup = volbSetup();
    setup.volbCoefficients.clear();
    setup.ignoreIndexRange = false;
    Bytes blob;
    setup.make(volbBase())->SerializeToBlob(blob);
    ASSERT_EQ(blob.size(), 104u);
    EXPECT_EQ(blob[96], 0);
    EXPECT_EQ(unsignedAt(blob, 98, 4), 104u);
    EXPECT_EQ(unsignedAt(blob, 102, 2), 0u);
}

// The .9 in both argument limits shows that the block truncates: 200000.9 is stored as 200000,
// where rounding would give 200001.
PsdSetup psdSetup() {
    PsdSetup setup;
    setup.spc = {0.5, 1.0};
    setup.ocp = {0.25, -0.125};
    setup.uRefFull = 0.75;
    setup.uSegment = 2.5;
    setup.parentMass = 600.0;
    setup.calibrationMass = 500.0;
    setup.minArg = 2.0e5 + 0.9;
    setup.maxArg = 9.0e5 + 0.9;
    return setup;
}

// The TOF block of the wrapped calibration leads the PSD block; array 1 is empty, so the SPC
// coefficients start at 104 and the OCP coefficients at 120.
TEST(FragmentBlocks, PsdBlockByteForByte) {
    const auto base = makePsdBase();  // 2e4, 100, 1.5e4, 0.25, 1e-3
    const auto psd = psdSetup().make(base);
    Bytes blob = kPrefix;
    psd->SerializeToBlob(blob);
    // The nine doubles end at 72, three 32-bit integers at 84, three array offsets at 96 and three
    // counts at 102; two zero bytes fill up to 104. Two SPC doubles then take 104 to 120 and two
    // OCP doubles 120 to 136.
    const Bytes expected = ExpectedBytes()
                               .raw(kPrefix)
                               .f64s({2.0e4, 100.0, 1.5e4, 0.25, 1e-3})
                               .f64s({0.75, 2.5, 600.0, 500.0})
                               .i32(200000)
                               .i32(900000)
                               .i32(2)
                               .u32(0)
                               .u32(104)
                               .u32(120)
                               .u16(0)
                               .u16(2)
                               .u16(2)
                               .zeros(2)
                               .f64s({0.5, 1.0})
                               .f64s({0.25, -0.125});
    EXPECT_EQ(blob, expected);
    EXPECT_EQ(blob.size(), 2u + 136u);
}

TEST(FragmentBlocks, PsdBlockWithoutCoefficientsHasNoOffsets) {
    PsdSetup setup = psdSetup();
    setup.spc.clear();
    setup.ocp.clear();
    // Converting a double beyond the 32-bit range to an integer is undefined in C++, so the block
    // has to clamp. Putting the minimum above the maximum reaches both ends of the range in one
    // block.
    setup.minArg = 1e12;  // block arguments saturate
    setup.maxArg = -1e12;
    Bytes blob;
    setup.make()->SerializeToBlob(blob);
    ASSERT_EQ(blob.size(), 104u);
    EXPECT_EQ(int32At(blob, 72), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(int32At(blob, 76), std::numeric_limits<std::int32_t>::min());
    // These are the offset fields of the three arrays and, in the next loop, their counts; all are
    // 0 when no array holds a value.
    for (const std::size_t offset : {84u, 88u, 92u}) {
        EXPECT_EQ(unsignedAt(blob, offset, 4), 0u) << offset;
    }
    for (const std::size_t offset : {96u, 98u, 100u}) {
        EXPECT_EQ(unsignedAt(blob, offset, 2), 0u) << offset;
    }
}

// A PSD polynomial of another mode than the fast one: the legacy block cannot hold it.
class OtherModePolynomial final : public virtual ICalibrationPolynomialPSD {
  public:
    // The mode is the one thing that varies. The setters ignore their argument and IsEqual denies
    // equality even with itself, so nothing but the mode can decide the outcome of the test below.
    explicit OtherModePolynomial(int mode) : mode_(mode) {}
    std::unique_ptr<ICloneable> Clone() const override {
        return std::make_unique<OtherModePolynomial>(*this);
    }
    double GetParentMass() const override { return 500.0; }
    void SetParentMass(const double&) override {}
    double GetMinArg() const override { return 2e5; }
    void SetMinArg(const double&) override {}
    double GetMaxArg() const override { return 9e5; }
    void SetMaxArg(const double&) override {}
    bool IsEqual(ICalibrationPolynomialPtr) const override { return false; }
    std::vector<double> GetCoefficients() const override { return {0.0, 0.0, 1.0}; }
    std::string ToString() const override { return "other\n"; }
    double GetURefFull() const override { return 0.0; }
    void SetURefFull(const double&) override {}
    double GetUSegment() const override { return 1.0; }
    void SetUSegment(const double&) override {}
    int GetPSDMode() const override { return mode_; }

  private:
    int mode_;
};

TEST(FragmentBlocks, OnlyTheFastModeHasABlock) {
    // Mode 1 has a message of its own, while the values on either side of the valid range, 0 and
    // 3, share the general one.
    const struct {
        int mode;
        const char* text;
    } cases[] = {
        {1, "DLMConversionUtil::MapDLM2JQF: psd classic mode is not supported."},
        {0, "DLMConversionUtil::MapDLM2JQF: Invalid PSD Mode: psd fast - MODE_SPCOCP (2) is valid"},
        {3, "DLMConversionUtil::MapDLM2JQF: Invalid PSD Mode: psd fast - MODE_SPCOCP (2) is valid"},
    };
    for (const auto& c : cases) {
        // Construction accepts any mode; the refusal comes when the block is written.
        const auto psd = boost::make_shared<Transformation::CalibrationTransformatorPSD>(
            makePsdBase(), boost::make_shared<OtherModePolynomial>(c.mode));
        Bytes blob = kPrefix;
        try {
            psd->SerializeToBlob(blob);
            FAIL() << "no error for mode " << c.mode;
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.text);
            EXPECT_TRUE(isTraced(error));
        }
        // The mode is checked before anything is appended, so even the TOF block of the wrapped
        // calibration is absent.
        EXPECT_EQ(blob, kPrefix);
        // Its data text has no polynomial text and mode 0.
        std::string data;
        psd->SerializeDataToString(data);
        EXPECT_NE(data.find("0 -1 V3.0CPSDCalibrationConstants"), std::string::npos) << data;
    }
}

// --- records
// --------------------------------------------------------------------------------------

const std::string kEmptyQPX =
    " V1.0CQPXData  Order 0 vCoeff V1.0VectorDouble 0  c2 0 c0 0 minMass 0 maxMass 0 bUse 0 "
    "endCQPXData ";

// The string starts with other text, so the comparisons with a whole record also show that
// SerializeToString replaces its argument instead of appending to it.
std::string recordOf(const ICalibrationSerializationTransformators& calibration) {
    std::string text = "previous";
    calibration.SerializeToString(text);
    return text;
}

// Starts from an empty string, so the result is the data text alone even where the calibration
// appends to what it is given.
std::string dataOf(const ICalibrationSerializationTransformators& calibration) {
    std::string text;
    calibration.SerializeDataToString(text);
    return text;
}

// The heads of the two records differ in their type number, 7 for VOLB and 6 for PSD. Neither
// calibration has a QPX decoration, so both carry the empty QPX block, whose leading space makes
// two spaces after 2147483647.
TEST(FragmentRecords, VolbAndPsdRecordsEndWithTheirDataTexts) {
    const auto volb = volbSetup().make(volbBase());
    EXPECT_EQ(recordOf(*volb),
              "V3.0CCalibrator 7 1 0 0 -2147483648 2147483647 " + kEmptyQPX + dataOf(*volb));
    const auto psd = psdSetup().make();
    EXPECT_EQ(recordOf(*psd),
              "V3.0CCalibrator 6 1 0 0 -2147483648 2147483647 " + kEmptyQPX + dataOf(*psd));
}

// The QPX block is the part of a record that is read back: under a PSD decoration it is found
// one level down, reads back to the decorator's polynomial, and the record ends with the data
// text of the calibration the QPX decorator wraps.
TEST(FragmentRecords, QpxBlockUnderAPsdDecorationReadsBack) {
    const auto tof = makePsdBase();
    const std::vector<double> coefficients{2e-3, 1e-6, -1e-10};
    // The nesting is PSD around QPX around TOF, so writing the record has to look through the PSD
    // layer to find the polynomial.
    const auto qpx = makeQpx(tof, coefficients);
    const auto psd = psdSetup().make(qpx);
    const std::string record = recordOf(*psd);
    // Calling rfind with position 0 tests for a prefix without searching the rest of the record.
    ASSERT_EQ(record.rfind("V3.0CCalibrator 6 1 0 0 -2147483648 2147483647  V1.0CQPXData ", 0), 0u)
        << record;
    // The reader gets the stream from the block's leading space on; the head before it is not part
    // of what it parses.
    std::istringstream in(record.substr(record.find(" V1.0CQPXData")));
    bool useQpx = false;
    const ICalibrationPolynomialQPXPtr read = deserializeFromStringQPX(in, useQpx);
    ASSERT_TRUE(read);
    EXPECT_TRUE(useQpx);
    EXPECT_TRUE(read->IsEqual(qpx->GetPolynomial()));
    // The cast to a reference throws std::bad_cast if the TOF calibration lacks the serialization
    // interface, so a wrong type ends the test instead of giving an empty text.
    const std::string tofData =
        dataOf(dynamic_cast<const ICalibrationSerializationTransformators&>(*tof));
    EXPECT_EQ(record.substr(record.size() - tofData.size()), tofData);
}

}  // namespace
}  // namespace qorv::calibration::testing
