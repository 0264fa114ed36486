/*
 * Opens the database and the binary block file of an acquisition folder and serves frames, scans,
 * spectra and calibrations from them. The stored compression type selects which block reader the
 * variant blockReader_ holds, and every read method first checks that it has the one it needs. A
 * read then looks up the block's offset through getFrameInfo, which caches the database row, has
 * the block reader fill itself from binFile_ and takes the result from it. Calibration requests go
 * to the recalibration reader if one was set up and otherwise to the instrument calibration. The
 * block reader, the prepared statement and the row cache are changed by reads and shared between
 * them.
 */
#include "OvdReaderImpl.hpp"

#include "UnsupportedCompressionType.hpp"

#include <sstream>
#include <stdexcept>
#include <string>

#include <sqlite3.h>

#include <boost/filesystem/operations.hpp>
#include <boost/format.hpp>

#include "qorv/cppsqlite/cppsqlite_tools.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/io/ravo/CalibrationDbPath.hpp"
#include "qorv/io/ravo/CalibrationStateError.hpp"
#include "qorv/io/ravo/CorruptFrameDataError.hpp"
#include "qorv/io/ravo/ISqliteReader.hpp"
#include "qorv/logging/LogRecord.hpp"
#include "qorv/sys/RegularFile.hpp"

namespace qorv::io::ravo {

namespace fs = boost::filesystem;

namespace {

int intMetadatum(CppSQLite3DB& db, const char* key) {
    return qorv::cppsqlite::simpleCheckedQuery<int>(db, globalMetadatumQuery(key));
}

// Used both for the check in openDatabase and for the opening in openBlockFile, so that the two
// cannot mean different files.
fs::path blockFilePath(const fs::path& folder, bool isOvd) {
    return folder / (isOvd ? "analysis.ovd_bin" : "analysis.ovs_bin");
}

bool boolMetadatum(CppSQLite3DB& db, const char* key) {
    return qorv::cppsqlite::simpleCheckedQuery<bool>(db, globalMetadatumQuery(key));
}

// An integer column that locates data (an offset, a count): NULL reads as `ifNull`; a text, blob
// or real would read as a number that points at other data, so it is corrupt data.
std::int64_t locatingInteger(const CppSQLite3Query& row, int column, std::int64_t ifNull,
                             std::int64_t frame, const char* name) {
    // SQLite stores a type with each value, not just with the column, so the type is looked at in
    // every row.
    switch (row.fieldDataType(column)) {
        case SQLITE_INTEGER:
            return row.getInt64Field(column, ifNull);
        case SQLITE_NULL:
            return ifNull;
        default:
            QORV_RAISE_TRACED(CorruptFrameDataError(
                frame, std::string("Frames.") + name + " is not an integer."));
    }
}

// Resets the prepared statement on every way out, so that a failed lookup cannot leave it
// half-run for the next frame.
class StatementReset {
  public:
    // Keeps only a reference: the statement has to outlive this object.
    explicit StatementReset(CppSQLite3Statement& statement) : statement_(statement) {}
    // A copy would reset the same statement a second time, at a moment its user does not expect.
    StatementReset(const StatementReset&) = delete;
    StatementReset& operator=(const StatementReset&) = delete;
    ~StatementReset() {
        // Destructors are noexcept by default, so an exception leaving this one would end the
        // program, also while another error is already on its way out.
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

// Members are initialised in the order the class declares them, whatever the order here. The
// schema needs db_, the frame statement needs db_, schema_ and isOvd_, and the block reader needs
// db_, so those declarations must stay ahead of their users.
OvdReaderImpl::OvdReaderImpl(
    const fs::path& folder, std::optional<qorv::io::calibration::CalibrationStateSelector> selector,
    bool isOvd)
    : logger_(qorv::logging::Logger::getLogger("qorv.io.ravo.OvdReaderImpl")),
      db_(openDatabase(folder, isOvd)),
      schema_(readSchemaVersions(*db_)),
      isOvd_(isOvd),
      binFile_(openBlockFile(folder, isOvd)),
      frameInfoStatement_(prepareFrameInfoStatement()),
      blockReader_(createBlockReader()) {
    // Runs last because it uses the logger, the database and isOvd_, all of which are set by now.
    setUpCalibration(folder, std::move(selector));
}

OvdReaderImpl::~OvdReaderImpl() = default;

// Checks the folder and both files before opening anything, so that a wrong path is reported as
// such and not as a database error.
std::shared_ptr<CppSQLite3DB> OvdReaderImpl::openDatabase(const fs::path& folder, bool isOvd) {
    boost::system::error_code ignored;
    const fs::file_status status = fs::status(folder, ignored);
    // With an error_code the call does not throw but reports failure through the type, so a folder
    // that cannot be examined gets the same message as a missing one.
    if (status.type() == fs::file_not_found || status.type() == fs::status_error ||
        status.type() == fs::status_unknown) {
        QORV_RAISE_TRACED(std::runtime_error("Specified analysis directory does not exist."));
    }
    if (!fs::is_directory(status)) {
        QORV_RAISE_TRACED(std::runtime_error("Specified path is not a directory."));
    }
    const fs::path dbFile = folder / (isOvd ? "analysis.ovd" : "analysis.ovs");
    // The block file is checked here too, although it is opened later, so an incomplete folder
    // fails before the database is touched.
    for (const fs::path& file : {dbFile, blockFilePath(folder, isOvd)}) {
        qorv::sys::requireRegularFile(file);
    }

    auto db = std::make_shared<CppSQLite3DB>();
    // Read-only: nothing in an acquisition folder is ever written.
    db->open(dbFile.string(), CppSQLite3DB::OpenMode::ReadOnly);
    // Lets SQLite wait up to 15 seconds for a lock held by another connection before a query fails
    // as busy.
    db->execUpdate("PRAGMA busy_timeout=15000");
    return db;
}

OvdReaderImpl::SchemaVersions OvdReaderImpl::readSchemaVersions(CppSQLite3DB& db) {
    SchemaVersions schema;
    schema.major = intMetadatum(db, "SchemaVersionMajor");
    schema.minor = intMetadatum(db, "SchemaVersionMinor");
    // Only the major version decides: a higher minor version under a known major one is accepted.
    // Major versions that are too old are not caught here but, for OVD, in
    // prepareFrameInfoStatement.
    if (schema.major > static_cast<std::int32_t>(kNewestSchemaVersion)) {
        QORV_RAISE_TRACED(std::runtime_error("OVD schema version " + std::to_string(schema.major) +
                                             "." + std::to_string(schema.minor) +
                                             " not supported."));
    }
    return schema;
}

std::unique_ptr<binary::PositionedFile> OvdReaderImpl::openBlockFile(const fs::path& folder,
                                                                     bool isOvd) {
    const fs::path path = blockFilePath(folder, isOvd);
    auto file = std::make_unique<binary::PositionedFile>(path.string());
    // Raising here means that the read methods can dereference binFile_ without checking it.
    if (!file->is_open()) {
        QORV_RAISE_TRACED(
            std::runtime_error("Can't open file: " + path.string() + " for reading."));
    }
    return file;
}

// readFrameInfo takes the columns by position, so the order in each SELECT and the column numbers
// there must change together. The statement is compiled once and reused for every frame with a new
// Id.
CppSQLite3Statement OvdReaderImpl::prepareFrameInfoStatement() const {
    const char* sql = nullptr;
    // Spectra are looked up in the same way for every schema version, so the version is not
    // consulted in this branch.
    if (!isOvd_) {
        sql = "SELECT RavoId, NumPeaks FROM Frames WHERE Id = ?";
    } else if (const auto version = schemaVersion(); version == SchemaVersion::V1) {
        // V1 yields the offset alone; the two times keep the defaults of FrameInfo.
        sql = "SELECT RavoId FROM Frames WHERE Id = ?";
    } else if (version == SchemaVersion::V2 || version == SchemaVersion::V3) {
        sql = "SELECT RavoId, AccumulationTime, RampTime FROM Frames WHERE Id = ?";
    } else {
        // Reached by a version that passed the upper limit in readSchemaVersions but has no query
        // here.
        QORV_RAISE_TRACED(std::runtime_error(
            "Schema version not implemented in OvdReaderImpl::prepareFrameInfoStatement()"));
    }
    return db_->compileStatement(sql);
}

// The alternative built here stays the only record of the compression type: compressionType() and
// the checks in the read methods go by it.
OvdReaderImpl::BlockReader OvdReaderImpl::createBlockReader() const {
    const int stored = intMetadatum(*db_, "RavoCompressionType");
    switch (stored) {
        case static_cast<int>(CompressionType::ScanLzf):
            return BlockReader(std::in_place_type<OvdReaderCache>);
        case static_cast<int>(CompressionType::FrameZstd):
            return BlockReader(std::in_place_type<OvdFrameReader>);
        // The three flags are queried only for this type, so the other types do not depend on
        // their being present.
        case static_cast<int>(CompressionType::SpectrumZstd): {
            const bool line = boolMetadatum(*db_, "HasLineSpectra");
            const bool width = boolMetadatum(*db_, "HasLineSpectraPeakWidth");
            const bool profile = boolMetadatum(*db_, "HasProfileSpectra");
            return BlockReader(std::in_place_type<OvsSpectraReader>, line, width, profile);
        }
        default:
            // No return follows, so this call has to leave by an exception.
            raiseUnsupportedCompressionType(stored);
    }
}

// Worked out from the reader in use instead of a stored number, so the two cannot disagree.
// SpectrumZstd is what remains after the other two.
CompressionType OvdReaderImpl::compressionType() const {
    if (std::holds_alternative<OvdReaderCache>(blockReader_)) {
        return CompressionType::ScanLzf;
    }
    if (std::holds_alternative<OvdFrameReader>(blockReader_)) {
        return CompressionType::FrameZstd;
    }
    return CompressionType::SpectrumZstd;
}

void OvdReaderImpl::setUpCalibration(
    const fs::path& folder,
    std::optional<qorv::io::calibration::CalibrationStateSelector> selector) {
    // Without a selector no recalibration is tried and recalibrationReader_ stays empty, which the
    // getters below take as the sign to use the instrument calibration.
    if (selector) {
        setUpRecalibration(folder, *selector);
    }
    // Created even when a recalibration was found, because getInstrumentMzTrafo reads from it in
    // either case.
    calibrationReader_ = std::make_unique<ravo_calibration::OvdCalibrationReaderImpl>(db_, isOvd_);
    if (!recalibrationReader_) {
        QORV_LOG(logger_, DEBUG) << "Reading data using instrument calibration";
    }
}

// Leaves recalibrationReader_ empty if the file is missing or holds no matching state. That is a
// fallback to the instrument calibration, except for a state requested by its key, where it is an
// error.
void OvdReaderImpl::setUpRecalibration(const fs::path& folder,
                                       qorv::io::calibration::CalibrationStateSelector& selector) {
    using qorv::io::calibration::CalibrationReaderSqlite;
    using Mode = qorv::io::calibration::CalibrationStateSelector::Mode;
    const fs::path file = calibrationDbPath(folder);
    boost::system::error_code ignored;
    // The error_code form does not throw, so a file that cannot be examined counts as missing.
    if (!fs::exists(file, ignored)) {
        // The quoted path is built only if the warning will be logged.
        if (logger_.isEnabled(qorv::logging::Level::WARN)) {
            std::ostringstream quoted;
            quoted << file;  // in double quotes, & escaping, as Boost.Filesystem writes paths
            QORV_LOG(logger_, WARN) << "Requested recalibration file " << quoted.str()
                                    << " does not exists. Fallback to instrument calibration "
                                       "from ovd.";
        }
    } else {
        // Has to come before create(), which gets the selector and would otherwise see it without
        // the facts about the frames.
        if (selector.needsAnalysisInfo()) {
            setAnalysisInfo(selector);
        }
        recalibrationReader_ = CalibrationReaderSqlite::create(folder, selector);
        // create() can return an empty pointer; whether that matters is decided below.
        if (recalibrationReader_) {
            QORV_LOG(logger_, DEBUG)
                << "Reading data using calibration state " << recalibrationReader_->getUUID();
        }
    }
    const auto description = selector.describe();
    // Covers both ways to get here without a reader. With a missing file the warning is logged
    // first and the error follows; falling back silently would give the caller another calibration
    // than the one named.
    if (!recalibrationReader_ && description.mode == Mode::StateByKey) {
        QORV_RAISE_TRACED(CalibrationStateError("Requested uuid " +
                                                description.uuid.value_or("MISSING") +
                                                " not found in calibration.sqlite"));
    }
}

void OvdReaderImpl::setAnalysisInfo(
    qorv::io::calibration::CalibrationStateSelector& selector) const {
    const CppSQLite3Query count = db_->execQuery("SELECT COUNT(*) FROM Frames");
    // COUNT(*) gives a row even for an empty table, so an analysis without frames passes this
    // check with 0 and is stopped by the next one, as DISTINCT then gives no rows.
    if (count.eof()) {
        QORV_RAISE_TRACED(std::runtime_error("Unexpectly missing frame information!"));
    }
    CppSQLite3Query polarities = db_->execQuery("SELECT DISTINCT Polarity FROM Frames");
    if (polarities.eof()) {
        QORV_RAISE_TRACED(std::runtime_error("Unexpectly missing frame polarity information!"));
    }
    bool positive = false;
    bool negative = false;
    // Each distinct value sets one flag: rows "+" and "-" set both. Only "+" counts as positive;
    // any other value, NULL included, sets the negative flag.
    for (; !polarities.eof(); polarities.nextRow()) {
        (polarities.getStringField(0, "") == "+" ? positive : negative) = true;
    }
    selector.setAnalysisInfo(count.getIntField(0, 0), positive, negative, isOvd_);
}

// Tries three sources in turn: the instrument calibration if there is no recalibration, then
// calibrators stored for the single frame, and last a transformation made from the frame's
// polarity, T1 and T2.
qorv::calibration::ICalibrationTransformatorPtr OvdReaderImpl::getMzTrafo(
    std::int64_t frame, bool fromReference) const {
    // `fromReference` has no effect in this case.
    if (!recalibrationReader_) {
        return calibrationReader_->getMzTrafo(frame, true);
    }
    // Calibrators of a single frame are passed over when the caller asks for the reference.
    if (!fromReference && recalibrationReader_->hasFrameCalibrators()) {
        return recalibrationReader_->getMzTrafo(frame);
    }
    // Compiled anew for each call and owned by it, so unlike frameInfoStatement_ it needs no
    // reset.
    auto statement = db_->compileStatement("SELECT Polarity, T1, T2 FROM Frames WHERE Id=?");
    statement.bindInt64(1, frame);
    const CppSQLite3Query row = statement.execQuery();
    if (row.eof()) {
        QORV_RAISE_TRACED(
            std::invalid_argument((boost::format("Frame %d does not exist.") % frame).str()));
    }
    const std::string polarity = row.getStringField(0, "");
    // NULL was read as an empty string and is refused here as well. The check makes the comparison
    // with "-" below decide between exactly two cases.
    if (polarity != "+" && polarity != "-") {
        QORV_RAISE_TRACED(std::runtime_error("Polarity has wrong format in OVD."));
    }
    // A NULL in T1 or T2 is passed on as 0.0.
    return recalibrationReader_->getMzTrafoWithTemperatures(
        frame, polarity == "-", row.getFloatField(1, 0.0), row.getFloatField(2, 0.0),
        fromReference);
}

// Ignores a recalibration on purpose, so a caller can get the instrument's transformation beside
// the one from getMzTrafo.
qorv::calibration::ICalibrationTransformatorPtr OvdReaderImpl::getInstrumentMzTrafo(
    std::int64_t frame) const {
    return calibrationReader_->getMzTrafo(frame, true);
}

qorv::calibration::ICalibrationTransformatorPtr OvdReaderImpl::getReferenceMzTrafo(
    bool negative) const {
    if (recalibrationReader_) {
        return recalibrationReader_->getRefMzTrafo(negative);
    }
    return calibrationReader_->getReferenceMzTrafo(negative);
}

qorv::calibration::ravo::ITransformatorPtr OvdReaderImpl::getMobTrafo(std::int64_t frame) const {
    if (recalibrationReader_) {
        return recalibrationReader_->getMobTrafo(frame);
    }
    return calibrationReader_->getMobTrafo(frame);
}

// The readers are not combined: with a recalibration its answer is final, and a key it lacks is
// not looked up in the instrument calibration. getCalibrationInfoBlob follows the same rule.
std::optional<std::string> OvdReaderImpl::getCalibrationInfoString(bool negative,
                                                                   const std::string& key) const {
    if (recalibrationReader_) {
        return recalibrationReader_->getCalibrationInfoString(negative, key);
    }
    return calibrationReader_->getCalibrationInfoString(negative, key);
}

std::optional<std::vector<std::uint8_t>> OvdReaderImpl::getCalibrationInfoBlob(
    bool negative, const std::string& key) const {
    if (recalibrationReader_) {
        return recalibrationReader_->getCalibrationInfoBlob(negative, key);
    }
    return calibrationReader_->getCalibrationInfoBlob(negative, key);
}

// An empty string tells the caller that the instrument calibration is in use.
std::string OvdReaderImpl::getCalibrationStateUUID() const {
    return recalibrationReader_ ? recalibrationReader_->getUUID() : std::string();
}

detail::FrameInfo OvdReaderImpl::readFrameInfo(std::int64_t frame) {
    // SQLite refuses to bind values to a statement that is still running, so each lookup must
    // leave it reset. Declared before `row`, this object is destroyed after it, when nothing steps
    // through the statement any more.
    StatementReset reset(frameInfoStatement_);
    frameInfoStatement_.bindInt64(1, frame);
    CppSQLite3Query row = frameInfoStatement_.execQuery();
    if (row.eof()) {
        QORV_RAISE_TRACED(CorruptFrameDataError(frame, "Frame doesn't exist"));
    }
    detail::FrameInfo info;
    if (!isOvd_) {
        // A spectrum without a block offset has nothing to read (offset 0 is another's block).
        if (row.fieldIsNull(0)) {
            QORV_RAISE_TRACED(
                CorruptFrameDataError(frame, "Frames.RavoId is NULL: the spectrum has no block."));
        }
        info.RavoId = locatingInteger(row, 0, 0, frame, "RavoId");
        // A NULL count is kept as -1, which sets it apart from a spectrum with 0 peaks;
        // readLineSpectrum passes it on in that form.
        info.NumPeaks = locatingInteger(row, 1, -1, frame, "NumPeaks");
    } else if (schemaVersion() == SchemaVersion::V1) {
        info.RavoId = locatingInteger(row, 0, 0, frame, "RavoId");
    } else {
        // A NULL offset becomes -1 here but 0 for V1, so what the block reader is given for such a
        // frame depends on the schema version.
        info.RavoId = locatingInteger(row, 0, -1, frame, "RavoId");
        // A NULL time reads as 0.0, so code that divides by one of these has to expect zero.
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
    // The row is read before anything is inserted, so a frame that fails leaves no entry and is
    // queried again next time. Entries are not removed here, and later changes to the database do
    // not show for a frame already held.
    return frameInfoCache_.emplace(frame, readFrameInfo(frame)).first->second;
}

const OvdFrameReader& OvdReaderImpl::loadFrameBlock(std::int64_t frame) {
    auto* frameReader = std::get_if<OvdFrameReader>(&blockReader_);
    if (frameReader == nullptr) {
        QORV_RAISE_TRACED(std::runtime_error(
            "Unexpected call to getDecompressedScanData for analysis with scan compression"));
    }
    // Called for every request, with both the frame number and the offset. The same object is
    // returned for all frames, so a caller must finish with one frame before loading the next.
    frameReader->fill(*binFile_, frame, getFrameInfo(frame).RavoId);
    return *frameReader;
}

// The returned vector belongs to the frame reader; `first` and `last` are set by its get() and
// tell where the scan lies. Use all three before another frame is loaded.
const std::vector<std::uint8_t>& OvdReaderImpl::getDecompressedScanData(std::int64_t frame,
                                                                        std::uint32_t scan,
                                                                        std::uint32_t& first,
                                                                        std::uint32_t& last) {
    return loadFrameBlock(frame).get(scan, first, last);
}

std::pair<const std::uint8_t*, std::uint32_t> OvdReaderImpl::getScanBlob(std::int64_t frame,
                                                                         std::uint32_t scan) {
    auto* readerCache = std::get_if<OvdReaderCache>(&blockReader_);
    if (readerCache == nullptr) {
        QORV_RAISE_TRACED(std::runtime_error(
            "Unexpected call to getScanBlob for analysis with frame compression"));
    }
    const std::int64_t offset = getFrameInfo(frame).RavoId;
    // The cache is asked by block offset and scan, not by frame number. A miss loads this one
    // scan, so callers that want many should announce them through hintWillReadScanRange.
    if (!readerCache->contains(offset, scan)) {
        readerCache->fill(*binFile_, frame, offset, scan);
    }
    return readerCache->get(scan);
}

// Fills `blobs` with one entry per scan of the half-open range; `scanBegin` must not exceed
// `scanEnd`, since their difference is unsigned. Scans 10 to 14 give 4 entries, with scan 12 at
// index 2.
void OvdReaderImpl::getScanBlobs(
    std::int64_t frame, std::uint32_t scanBegin, std::uint32_t scanEnd,
    std::vector<std::pair<const std::uint8_t*, std::uint32_t>>& blobs) {
    blobs.resize(scanEnd - scanBegin);
    // Leaves before `scanEnd - 1` is formed, which would wrap around for the empty range at 0.
    if (scanBegin == scanEnd) {
        return;
    }
    auto* readerCache = std::get_if<OvdReaderCache>(&blockReader_);
    // The 0 is never used as an offset: without a cache the condition below is true at its first
    // part, and getScanBlob then raises the error for the wrong compression.
    const std::int64_t offset = readerCache != nullptr ? getFrameInfo(frame).RavoId : 0;
    // Looking at the two ends is enough only as long as the cache holds one unbroken range of
    // scans.
    if (readerCache == nullptr || !readerCache->contains(offset, scanBegin) ||
        !readerCache->contains(offset, scanEnd - 1)) {
        // Not held as one range: scan by scan, loading each as getScanBlob does.
        for (std::uint32_t scan = scanBegin; scan < scanEnd; ++scan) {
            blobs[scan - scanBegin] = getScanBlob(frame, scan);
        }
        return;
    }
    for (std::uint32_t scan = scanBegin; scan < scanEnd; ++scan) {
        blobs[scan - scanBegin] = readerCache->get(scan);
    }
}

void OvdReaderImpl::hintWillReadScanRange(std::int64_t frame, std::uint32_t scanBegin,
                                          std::uint32_t scanEnd) {
    // Checked for every compression type, even where the hint then does nothing. Equal bounds
    // pass.
    if (scanEnd < scanBegin) {
        QORV_RAISE_TRACED(std::invalid_argument("scan_end must be >= scan_begin."));
    }
    // Only the scan-wise cache can use the hint; for the other block readers it is dropped without
    // an error, so callers need not know the type.
    if (auto* readerCache = std::get_if<OvdReaderCache>(&blockReader_)) {
        readerCache->fill(*binFile_, frame, getFrameInfo(frame).RavoId, scanBegin, scanEnd);
    }
}

// Gives a reference, never null, so both spectrum functions can go on without a check of their
// own.
OvsSpectraReader& OvdReaderImpl::spectraReaderOrRaise() {
    auto* spectraReader = std::get_if<OvsSpectraReader>(&blockReader_);
    if (spectraReader == nullptr) {
        QORV_RAISE_TRACED(std::runtime_error("Invalid configuration, no spectra reader supported"));
    }
    return *spectraReader;
}

void OvdReaderImpl::readLineSpectrum(std::int64_t id, std::vector<double>& indices,
                                     std::vector<float>& intensities, std::vector<float>* widths) {
    // Taken first, so that an analysis without spectra fails before the database is queried for
    // the id.
    OvsSpectraReader& spectraReader = spectraReaderOrRaise();
    const detail::FrameInfo& info = getFrameInfo(id);
    // The fill has to precede getLineSpectrum, which is given no file or offset and works on what
    // was loaded here.
    spectraReader.fillLineSpectrum(*binFile_, id, info.RavoId);
    spectraReader.getLineSpectrum(id, info.NumPeaks, indices, intensities, widths);
}

// Same order as for line spectra, but the peak count is not needed: the length of `values` is left
// to the reader.
void OvdReaderImpl::readProfileSpectrum(std::int64_t id, std::vector<std::uint32_t>& values) {
    OvsSpectraReader& spectraReader = spectraReaderOrRaise();
    spectraReader.fillProfileSpectrum(*binFile_, id, getFrameInfo(id).RavoId);
    spectraReader.getProfileSpectrum(values);
}

}  // namespace qorv::io::ravo
