#include "OvdReaderImpl.hpp"

#include <stdexcept>

#include <boost/filesystem/operations.hpp>

#include "qorv/cppsqlite/cppsqlite_tools.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/io/ravo/CorruptFrameDataError.hpp"
#include "qorv/io/ravo/ISqliteReader.hpp"
#include "qorv/logging/LogRecord.hpp"

namespace qorv::io::ravo {

namespace fs = boost::filesystem;

namespace {

constexpr int kMaxSchemaVersionMajor = 3;

int intMetadatum(CppSQLite3DB& db, const char* key) {
    return qorv::cppsqlite::simpleCheckedQuery<int>(db, globalMetadatumQuery(key));
}

bool boolMetadatum(CppSQLite3DB& db, const char* key) {
    return qorv::cppsqlite::simpleCheckedQuery<bool>(db, globalMetadatumQuery(key));
}

// Resets the prepared statement on every way out, so that a failed lookup cannot leave it
// half-run for the next frame.
class StatementReset {
  public:
    explicit StatementReset(CppSQLite3Statement& statement) : statement_(statement) {}
    StatementReset(const StatementReset&) = delete;
    StatementReset& operator=(const StatementReset&) = delete;
    ~StatementReset() {
        try {
            statement_.reset();
        } catch (...) {
            // A statement that cannot be reset fails again, with its own error, at its next use.
        }
    }

  private:
    CppSQLite3Statement& statement_;
};

}  // namespace

OvdReaderImpl::OvdReaderImpl(const fs::path& folder, bool recalibratedStateRequested, bool isOvd)
    : logger_(qorv::logging::Logger::getLogger("qorv.io.ravo.OvdReaderImpl")),
      db_(std::make_shared<CppSQLite3DB>()),
      isOvd_(isOvd) {
    boost::system::error_code ignored;
    const fs::file_status status = fs::status(folder, ignored);
    if (status.type() == fs::file_not_found || status.type() == fs::status_error ||
        status.type() == fs::status_unknown) {
        QORV_RAISE_TRACED(std::runtime_error("Specified analysis directory does not exist."));
    }
    if (!fs::is_directory(status)) {
        QORV_RAISE_TRACED(std::runtime_error("Specified path is not a directory."));
    }
    const fs::path dbFile = folder / (isOvd ? "analysis.ovd" : "analysis.ovs");
    const fs::path binFile = folder / (isOvd ? "analysis.ovd_bin" : "analysis.ovs_bin");
    for (const fs::path& file : {dbFile, binFile}) {
        if (!fs::exists(file, ignored)) {
            QORV_RAISE_TRACED(std::runtime_error(file.string() + " doesn't exist."));
        }
    }

    // Read-only: nothing in an acquisition folder is ever written.
    db_->open(dbFile.string(), CppSQLite3DB::OpenMode::ReadOnly);
    db_->execUpdate("PRAGMA busy_timeout=15000");

    schemaVersionMajor_ = intMetadatum(*db_, "SchemaVersionMajor");
    schemaVersionMinor_ = intMetadatum(*db_, "SchemaVersionMinor");
    if (schemaVersionMajor_ > kMaxSchemaVersionMajor) {
        QORV_RAISE_TRACED(
            std::runtime_error("OVD schema version " + std::to_string(schemaVersionMajor_) + "." +
                               std::to_string(schemaVersionMinor_) + " not supported."));
    }

    binFile_.open(binFile.string(), std::ios::in | std::ios::binary);
    if (!binFile_.is_open()) {
        QORV_RAISE_TRACED(
            std::runtime_error("Can't open file: " + binFile.string() + " for reading."));
    }

    prepareFrameInfoStatement();
    createBlockReader();
    setUpCalibration(folder, recalibratedStateRequested);
}

OvdReaderImpl::~OvdReaderImpl() = default;

void OvdReaderImpl::prepareFrameInfoStatement() {
    const char* sql = nullptr;
    if (!isOvd_) {
        sql = "SELECT RavoId, NumPeaks FROM Frames WHERE Id = ?";
    } else if (schemaVersionMajor_ == 1) {
        sql = "SELECT RavoId FROM Frames WHERE Id = ?";
    } else if (schemaVersionMajor_ == 2 || schemaVersionMajor_ == 3) {
        sql = "SELECT RavoId, AccumulationTime, RampTime FROM Frames WHERE Id = ?";
    } else {
        QORV_RAISE_TRACED(std::runtime_error(
            "Schema version not implemented in OvdReaderImpl::prepareFrameInfoStatement()"));
    }
    frameInfoStatement_ = db_->compileStatement(sql);
}

void OvdReaderImpl::createBlockReader() {
    const int compressionType = intMetadatum(*db_, "RavoCompressionType");
    switch (compressionType) {
        case 1:
            readerCache_ = std::make_unique<OvdReaderCache>();
            break;
        case 2:
            frameReader_ = std::make_unique<OvdFrameReader>();
            break;
        case 3: {
            const bool line = boolMetadatum(*db_, "HasLineSpectra");
            const bool width = boolMetadatum(*db_, "HasLineSpectraPeakWidth");
            const bool profile = boolMetadatum(*db_, "HasProfileSpectra");
            spectraReader_ = std::make_unique<OvsSpectraReader>(line, width, profile);
            break;
        }
        default:
            QORV_RAISE_TRACED(std::runtime_error(
                "RavoCompressionType " + std::to_string(compressionType) + " not supported."));
    }
}

void OvdReaderImpl::setUpCalibration(const fs::path& /*folder*/,
                                     bool /*recalibratedStateRequested*/) {
    QORV_LOG(logger_, DEBUG) << "Reading data using instrument calibration";
}

detail::FrameInfo OvdReaderImpl::readFrameInfo(std::int64_t frame) {
    StatementReset reset(frameInfoStatement_);
    frameInfoStatement_.bindInt64(1, frame);
    CppSQLite3Query row = frameInfoStatement_.execQuery();
    if (row.eof()) {
        QORV_RAISE_TRACED(CorruptFrameDataError(frame, "Frame doesn't exist"));
    }
    detail::FrameInfo info;
    if (!isOvd_) {
        info.RavoId = row.getInt64Field(0, 0);
        info.NumPeaks = row.getInt64Field(1, -1);
    } else if (schemaVersionMajor_ == 1) {
        info.RavoId = row.getInt64Field(0, 0);
    } else {
        info.RavoId = row.getInt64Field(0, -1);
        info.AccumulationTime = row.getFloatField(1, 0.0);
        info.RampTime = row.getFloatField(2, 0.0);
    }
    return info;
}

const detail::FrameInfo& OvdReaderImpl::getFrameInfo(std::int64_t frame) {
    const auto found = frameInfoCache_.find(frame);
    if (found != frameInfoCache_.end()) {
        return found->second;
    }
    return frameInfoCache_.emplace(frame, readFrameInfo(frame)).first->second;
}

const std::vector<std::uint8_t>& OvdReaderImpl::getDecompressedScanData(std::int64_t frame,
                                                                        std::uint32_t scan,
                                                                        std::uint32_t& first,
                                                                        std::uint32_t& last) {
    if (!frameReader_) {
        QORV_RAISE_TRACED(std::runtime_error(
            "Unexpected call to getDecompressedScanData for analysis with scan compression"));
    }
    frameReader_->fill(binFile_, frame, getFrameInfo(frame).RavoId);
    return frameReader_->get(scan, first, last);
}

std::pair<const std::uint8_t*, std::uint32_t> OvdReaderImpl::getScanBlob(std::int64_t frame,
                                                                         std::uint32_t scan) {
    if (!readerCache_) {
        QORV_RAISE_TRACED(std::runtime_error(
            "Unexpected call to getScanBlob for analysis with frame compression"));
    }
    const std::int64_t offset = getFrameInfo(frame).RavoId;
    if (!readerCache_->contains(offset, scan)) {
        readerCache_->fill(binFile_, frame, offset, scan);
    }
    return readerCache_->get(scan);
}

void OvdReaderImpl::hintWillReadScanRange(std::int64_t frame, std::uint32_t scanBegin,
                                          std::uint32_t scanEnd) {
    if (scanEnd < scanBegin) {
        QORV_RAISE_TRACED(std::invalid_argument("scan_end must be >= scan_begin."));
    }
    if (readerCache_) {
        readerCache_->fill(binFile_, frame, getFrameInfo(frame).RavoId, scanBegin, scanEnd);
    }
}

void OvdReaderImpl::readLineSpectrum(std::int64_t id, std::vector<double>& indices,
                                     std::vector<float>& intensities, std::vector<float>* widths) {
    if (!spectraReader_) {
        QORV_RAISE_TRACED(std::runtime_error("Invalid configuration, no spectra reader supported"));
    }
    const detail::FrameInfo& info = getFrameInfo(id);
    spectraReader_->fillLineSpectrum(binFile_, id, info.RavoId);
    spectraReader_->getLineSpectrum(id, info.NumPeaks, indices, intensities, widths);
}

void OvdReaderImpl::readProfileSpectrum(std::int64_t id, std::vector<std::uint32_t>& values) {
    if (!spectraReader_) {
        QORV_RAISE_TRACED(std::runtime_error("Invalid configuration, no spectra reader supported"));
    }
    spectraReader_->fillProfileSpectrum(binFile_, id, getFrameInfo(id).RavoId);
    spectraReader_->getProfileSpectrum(values);
}

}  // namespace qorv::io::ravo
