/*
 * Tests the metadata lookups that ISqliteReader offers on top of getDb(), using an in-memory
 * SQLite table in place of an acquisition. The rows are chosen for the edges of the lookup and of
 * the conversion to numbers: quotes in keys, NULL, signs, blanks and overflow. A second reader
 * without the table shows how an SQLite failure is reported.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "qorv/cppsqlite/CppSQLite3DB.hpp"
#include "qorv/io/calibration/CorruptDataError.hpp"
#include "qorv/io/ravo/ISqliteReader.hpp"
#include "qorv/test/ErrorText.hpp"

namespace {

using qorv::io::calibration::CorruptDataError;
using qorv::io::ravo::getGlobalMetadatumRequired;

// The reader's metadata lookups over a database of our own.
class MetadataReader final : public qorv::io::ravo::ISqliteReader {
  public:
    // An in-memory database exists only as long as its connection, so db_ must stay open for the
    // lookups to find the rows.
    explicit MetadataReader(bool withTable) : db_(std::make_shared<CppSQLite3DB>()) {
        db_->open(":memory:", CppSQLite3DB::OpenMode::ReadWriteCreate);
        if (withTable) {
            // Value has no declared type, so SQLite keeps 42 as an integer and '42' would stay
            // text.
            db_->execUpdate("CREATE TABLE GlobalMetadata (Key TEXT PRIMARY KEY, Value)");
            // The doubled quote is SQL escaping; the stored key is it's.
            db_->execUpdate(
                "INSERT INTO GlobalMetadata VALUES ('plus', '+2'), ('minus', '-1'), "
                "('blank', ' 1'), ('big', '2147483648'), ('int', 42), ('null', NULL), "
                "('it''s', 'quoted')");
        }
    }
    // The inherited lookups reach the test table through this override.
    std::shared_ptr<CppSQLite3DB> getDb() const override { return db_; }
    bool hasRecalibratedState() const override { return false; }
    // No calibrations: only the metadata lookups are looked at here.
    qorv::calibration::ICalibrationTransformatorPtr getMzTrafo(std::int64_t, bool) const override {
        return {};
    }
    qorv::calibration::ICalibrationTransformatorPtr getInstrumentMzTrafo(
        std::int64_t) const override {
        return {};
    }
    qorv::calibration::ICalibrationTransformatorPtr getReferenceMzTrafo(bool) const override {
        return {};
    }
    std::optional<std::string> getCalibrationInfoString(bool, const std::string&) const override {
        return {};
    }
    std::optional<std::vector<std::uint8_t>> getCalibrationInfoBlob(
        bool, const std::string&) const override {
        return {};
    }
    std::string getCalibrationStateUUID() const override { return {}; }

  private:
    std::shared_ptr<CppSQLite3DB> db_;
};

TEST(GlobalMetadata, LookupsAndConversions) {
    const MetadataReader reader(true);
    // A key with a quote would break the statement if it were pasted in unescaped.
    EXPECT_EQ(reader.getGlobalMetadatum("it's"), std::optional<std::string>("quoted"));
    EXPECT_EQ(reader.getGlobalMetadatum("int"), std::optional<std::string>("42"));
    // A stored NULL and a missing row give the same result, so callers can't tell them apart.
    EXPECT_EQ(reader.getGlobalMetadatum("null"), std::nullopt);
    EXPECT_EQ(reader.getGlobalMetadatum("missing"), std::nullopt);
    EXPECT_EQ(getGlobalMetadatumRequired<int>(reader, "plus"), 2);
    EXPECT_EQ(getGlobalMetadatumRequired<int>(reader, "minus"), -1);
    // A negative text is accepted for an unsigned type and wraps modulo 2^32: -1 becomes
    // 4294967295.
    EXPECT_EQ(getGlobalMetadatumRequired<unsigned int>(reader, "minus"), 4294967295u);
    EXPECT_EQ(getGlobalMetadatumRequired<unsigned int>(reader, "big"), 2147483648u);
    const auto message = [](auto call) { return qorv::test::errorText<CorruptDataError>(call); };
    // The required variant turns the nullopt of a NULL value into an error that names the key.
    EXPECT_EQ(message([&] { reader.getGlobalMetadatumRequiredString("null"); }),
              "Global metadatum null not set but required.");
    // 2147483648 is one above the largest 32-bit int, so it is rejected here although the unsigned
    // lookup above accepts it.
    EXPECT_EQ(message([&] { getGlobalMetadatumRequired<int>(reader, "big"); }),
              "Global metadatum big not interpretable as desired type.");
    // Leading white space is not skipped: ' 1' fails as a whole.
    EXPECT_EQ(message([&] { getGlobalMetadatumRequired<int>(reader, "blank"); }),
              "Global metadatum blank not interpretable as desired type.");

    const MetadataReader noTable(false);
    // A failed query must not look like an unset value: it throws, with the key and SQLite's own
    // message in the text.
    EXPECT_EQ(message([&] { noTable.getGlobalMetadatum("x"); }),
              "SQLite error retrieving global metadatum x: SQLITE_ERROR[1]: no such table: "
              "GlobalMetadata");
}

}  // namespace
