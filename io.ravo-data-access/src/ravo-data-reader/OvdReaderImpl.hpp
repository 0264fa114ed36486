#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "SchemaVersion.hpp"
#include "ovd-calibration-reader/OvdCalibrationReaderImpl.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/calibration/ravo/ITransformator.hpp"
#include "qorv/cppsqlite/CppSQLite3DB.hpp"
#include "qorv/io/calibration/CalibrationReaderSqlite.hpp"
#include "qorv/io/calibration/CalibrationStateSelector.hpp"
#include "qorv/io/ravo/CompressionType.hpp"
#include "qorv/io/ravo/detail/FrameInfo.hpp"
#include "qorv/io/ravo/detail/decompression/OvdFrameReader.hpp"
#include "qorv/io/ravo/detail/decompression/OvdReaderCache.hpp"
#include "qorv/io/ravo/detail/decompression/OvsSpectraReader.hpp"
#include "qorv/io/ravo/detail/decompression/PositionedFile.hpp"
#include "qorv/logging/Logger.hpp"

namespace qorv::io::ravo {

// Owns everything of an opened acquisition: the metadata connection (shared with whoever asks
// through getDb), the block file, the block reader of its compression type, the frame
// information cache and the prepared frame-information statement.
class OvdReaderImpl {
  public:
    // Checks folder and files, opens the database, checks the schema, opens the block file,
    // prepares the frame statement, creates the block reader and then sets up the calibration.
    // Every error carries location and stack trace; a failed constructor leaves nothing open.
    OvdReaderImpl(const boost::filesystem::path& folder,
                  std::optional<qorv::io::calibration::CalibrationStateSelector> selector,
                  bool isOvd);
    ~OvdReaderImpl();

    std::shared_ptr<CppSQLite3DB> getDb() const { return db_; }
    // Empty for a schema the reader does not know (spectrum acquisitions open with any schema
    // up to the newest).
    std::optional<SchemaVersion> schemaVersion() const { return knownSchemaVersion(schema_.major); }
    CompressionType compressionType() const;
    bool hasRecalibratedState() const { return recalibrationReader_ != nullptr; }

    const detail::FrameInfo& getFrameInfo(std::int64_t frame);

    const std::vector<std::uint8_t>& getDecompressedScanData(std::int64_t frame, std::uint32_t scan,
                                                             std::uint32_t& first,
                                                             std::uint32_t& last);
    // Type 2: the block reader with the frame's block loaded.
    const OvdFrameReader& loadFrameBlock(std::int64_t frame);
    std::pair<const std::uint8_t*, std::uint32_t> getScanBlob(std::int64_t frame,
                                                              std::uint32_t scan);
    void getScanBlobs(std::int64_t frame, std::uint32_t scanBegin, std::uint32_t scanEnd,
                      std::vector<std::pair<const std::uint8_t*, std::uint32_t>>& blobs);
    void hintWillReadScanRange(std::int64_t frame, std::uint32_t scanBegin, std::uint32_t scanEnd);

    void readLineSpectrum(std::int64_t id, std::vector<double>& indices,
                          std::vector<float>& intensities, std::vector<float>* widths);
    void readProfileSpectrum(std::int64_t id, std::vector<std::uint32_t>& values);

    // Calibration requests. With a recalibration state it answers them all but the instrument
    // calibration: the m/z calibration of a frame is the frame's own calibration of the state
    // when it has them and `fromReference` is false, otherwise the state's reference calibration
    // of the frame's polarity compensated for the frame's temperatures. Without one the
    // acquisition's own calibration reader answers, the m/z calibrations compensated for the
    // frame's temperatures whatever `fromReference` says.
    qorv::calibration::ICalibrationTransformatorPtr getMzTrafo(std::int64_t frame,
                                                               bool fromReference) const;
    qorv::calibration::ICalibrationTransformatorPtr getInstrumentMzTrafo(std::int64_t frame) const;
    qorv::calibration::ICalibrationTransformatorPtr getReferenceMzTrafo(bool negative) const;
    qorv::calibration::ravo::ITransformatorPtr getMobTrafo(std::int64_t frame) const;
    std::optional<std::string> getCalibrationInfoString(bool negative,
                                                        const std::string& key) const;
    std::optional<std::vector<std::uint8_t>> getCalibrationInfoBlob(bool negative,
                                                                    const std::string& key) const;
    // The key of the recalibration state in use; empty without one.
    std::string getCalibrationStateUUID() const;

  private:
    // The block reader of the acquisition's compression type, decided once at opening.
    using BlockReader = std::variant<OvdReaderCache, OvdFrameReader, OvsSpectraReader>;
    struct SchemaVersions {
        std::int32_t major = -1;
        std::int32_t minor = -1;
    };

    // The steps of opening, in their order; each raises with location and stack trace.
    static std::shared_ptr<CppSQLite3DB> openDatabase(const boost::filesystem::path& folder,
                                                      bool isOvd);
    static SchemaVersions readSchemaVersions(CppSQLite3DB& db);
    static std::unique_ptr<binary::PositionedFile> openBlockFile(
        const boost::filesystem::path& folder, bool isOvd);
    CppSQLite3Statement prepareFrameInfoStatement() const;
    BlockReader createBlockReader() const;
    // The calibration readers come here, after the block reader: the acquisition's own
    // calibration reader and, with a selector, the reader of the state it chooses in the
    // folder's "calibration.sqlite".
    void setUpCalibration(const boost::filesystem::path& folder,
                          std::optional<qorv::io::calibration::CalibrationStateSelector> selector);
    void setUpRecalibration(const boost::filesystem::path& folder,
                            qorv::io::calibration::CalibrationStateSelector& selector);
    // The frame count and polarities that the completeness check of a selector needs.
    void setAnalysisInfo(qorv::io::calibration::CalibrationStateSelector& selector) const;
    detail::FrameInfo readFrameInfo(std::int64_t frame);
    // std::runtime_error "Invalid configuration, no spectra reader supported" for frames.
    OvsSpectraReader& spectraReaderOrRaise();

    qorv::logging::Logger logger_;
    std::shared_ptr<CppSQLite3DB> db_;
    SchemaVersions schema_;
    bool isOvd_;
    std::unique_ptr<binary::PositionedFile> binFile_;
    CppSQLite3Statement frameInfoStatement_;
    BlockReader blockReader_;
    std::unordered_map<std::int64_t, detail::FrameInfo> frameInfoCache_;
    // The chosen recalibration state, when there is one; it then answers the calibration
    // requests.
    std::unique_ptr<qorv::io::calibration::CalibrationReaderSqlite> recalibrationReader_;
    // The acquisition's own calibrations; made by setUpCalibration, always present once open.
    std::unique_ptr<ravo_calibration::OvdCalibrationReaderImpl> calibrationReader_;
};

}  // namespace qorv::io::ravo
