/*
 * Pins the exact texts of the I/O exception classes and the base classes that handlers can catch
 * them by. The first test builds the errors without throwing and compares what() literally, so any
 * change of wording or number formatting fails. The second covers copying and the inheritance.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "qorv/io/calibration/CorruptDataError.hpp"
#include "qorv/io/ravo/CalibrationStateError.hpp"
#include "qorv/io/ravo/CorruptFrameDataError.hpp"
#include "qorv/io/uimf/InvalidInputStream.hpp"

namespace {

using qorv::io::calibration::CorruptDataError;
using qorv::io::ravo::CorruptFrameDataError;
using qorv::io::ravo::CorruptScanDataError;

TEST(ErrorClasses, MessagesCarryIdsInDecimalWithSign) {
    EXPECT_STREQ(CorruptFrameDataError(5, "Frame doesn't exist").what(),
                 "CorruptFrameDataError for FrameId=5: Frame doesn't exist");
    // This id does not fit in 32 bits, so narrowing it on the way into the text would show.
    EXPECT_STREQ(CorruptFrameDataError(-9000000000LL, "x").what(),
                 "CorruptFrameDataError for FrameId=-9000000000: x");
    EXPECT_STREQ(
        CorruptScanDataError(5, 12, "number of decompressed entries not an even number.").what(),
        "CorruptScanDataError for FrameId=5, Scan=12: number of decompressed entries not an even "
        "number.");
    // The largest 32-bit unsigned scan number would print as -1 if it were formatted as signed.
    EXPECT_STREQ(CorruptScanDataError(1, 4294967295u, "y").what(),
                 "CorruptScanDataError for FrameId=1, Scan=4294967295: y");
    EXPECT_STREQ(qorv::io::uimf::InvalidInputStream().what(), "Invalid input stream");
    EXPECT_STREQ(qorv::io::ravo::CalibrationStateError("s").what(), "s");
}

TEST(ErrorClasses, CaughtByTheirBasesAndCopyable) {
    const CorruptFrameDataError original(5, "m");
    const CorruptFrameDataError copy = original;
    EXPECT_STREQ(copy.what(), original.what());
    // EXPECT_THROW catches by the named type, so throwing a derived error here proves the
    // inheritance.
    EXPECT_THROW(throw CorruptFrameDataError(1, "m"), CorruptDataError);
    EXPECT_THROW(throw CorruptScanDataError(1, 2, "m"), std::runtime_error);
    EXPECT_THROW(throw qorv::io::uimf::InvalidInputStream(), std::invalid_argument);
    EXPECT_THROW(throw qorv::io::ravo::CalibrationStateError("m"), std::runtime_error);
}

}  // namespace
