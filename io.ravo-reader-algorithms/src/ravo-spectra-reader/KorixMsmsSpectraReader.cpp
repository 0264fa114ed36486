/*
 * Turns the precursor rows of an acquisition's database into tables of records and frame visits,
 * and runs the spectrum extraction over them. The constructor first checks that the precursor
 * table exists and then fills the tables, so the read methods do no query of their own for
 * precursors and can share one set of tables. Each record holds what is summed for one precursor,
 * and each visit names a frame and the record it adds to. Both read methods end in readSpectra(),
 * where the callback left empty decides the kind of spectrum. The acquisition reader is held by
 * reference and has to outlive this object.
 */
#include "qorv/io/algorithms/KorixMsmsSpectraReader.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory_resource>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "RavoSpectraReader.hpp"
#include "qorv/calibration/Utilities/TofTransformatorInfo.hpp"
#include "qorv/cppsqlite/CppSQLite3.hpp"
#include "qorv/cppsqlite/cppsqlite_tools.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/io/calibration/CorruptDataError.hpp"
#include "qorv/io/ravo/OvdReader.hpp"
#include "qorv/logging/LogRecord.hpp"

namespace qorv::io::algorithms {

namespace {

using qorv::io::calibration::CorruptDataError;

// Gives one row per pairing of a precursor with a frame; the join leaves out precursors without
// any frame. preparePrecursors() reads the columns by position, so their order matters.
constexpr const char* kPrecursorQuery =
    "SELECT  pre.Id, pre.Parent, fmmi.Frame, fmmi.ScanNumBegin, fmmi.ScanNumEnd, pre.ScanNumber "
    "FROM Precursors pre JOIN KorixFrameMsMsInfo fmmi ON fmmi.Precursor = pre.Id ";

// Prints six decimals without an exponent, so 12.5 becomes 12.500000 and finer differences are
// rounded away.
std::string fixedPoint(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// The filter of the precursor query: parent frames in a time window, or the listed ids. The
// values are numbers printed by the library, never outside text.
std::string precursorFilter(const std::optional<std::vector<std::int64_t>>& ids,
                            const std::optional<ClosedInterval>& frameTimes) {
    // A time window takes the place of the id list here, and preparePrecursors() then applies the
    // ids row by row. The time tested is that of the parent frame, both ends included, and a
    // precursor that passes keeps all its frames.
    if (frameTimes) {
        return " WHERE pre.Id IN (SELECT DISTINCT pre.Id FROM Precursors pre JOIN Frames f ON "
               "f.Id = pre.PARENT WHERE f.Time BETWEEN " +
               fixedPoint(frameTimes->lower) + " AND " + fixedPoint(frameTimes->upper) + ")";
    }
    // No list means every precursor, while an empty list gives "IN ()", which SQLite accepts and
    // which matches nothing.
    if (!ids) {
        return {};
    }
    std::string filter = " WHERE pre.Id IN (";
    for (std::size_t i = 0; i < ids->size(); ++i) {
        // Ids 3 and 5 give " WHERE pre.Id IN (3, 5)".
        filter += (i == 0 ? "" : ", ") + std::to_string((*ids)[i]);
    }
    return filter + ")";
}

constexpr const char* kLoggerName = "qorv.io.algorithms.KorixMsmsSpectraReader";

// std::runtime_error (plain) without the Precursors table, logged at ERROR.
void requirePrecursorTable(ravo::OvdReader& reader, const qorv::logging::Logger& logger) {
    const bool hasPrecursors = qorv::cppsqlite::simpleCheckedQuery<bool>(
        *reader.getDb(), "SELECT COUNT(*) FROM sqlite_master WHERE name='Precursors'");
    if (!hasPrecursors) {
        QORV_LOG(logger, ERROR) << "No Precursor table found. This is not a KORIX analysis.";
        throw std::runtime_error("No Precursor table found. This is not a KORIX analysis");
    }
}

// Checks the range before narrowing: 4294967296 would otherwise turn into scan 0, and -1 into the
// largest scan number.
std::uint32_t scanNumber(std::int64_t value, std::int64_t precursor) {
    if (value < 0 || value > std::numeric_limits<std::uint32_t>::max()) {
        QORV_RAISE_TRACED(CorruptDataError("Invalid data, scan number " + std::to_string(value) +
                                           " of precursor " + std::to_string(precursor) +
                                           " out of range"));
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

// Uses the reader's own m/z transformation for each parent frame; the other constructor lets the
// caller supply the lookup.
KorixMsmsSpectraReader::KorixMsmsSpectraReader(ravo::OvdReader& reader,
                                               std::vector<std::int64_t> precursorIds,
                                               double widthParameter)
    : KorixMsmsSpectraReader(reader, std::move(precursorIds), widthParameter,
                             readerMzTrafo(reader)) {}

KorixMsmsSpectraReader::KorixMsmsSpectraReader(ravo::OvdReader& reader,
                                               std::vector<std::int64_t> precursorIds,
                                               double widthParameter, MzTrafoLookup mzTrafoOf)
    : logger_(qorv::logging::Logger::getLogger(kLoggerName)),
      reader_(reader),
      precursorIds_(std::move(precursorIds)),
      widthParameter_(widthParameter),
      mzTrafoOf_(std::move(mzTrafoOf)) {
    // Has to come before the query, which would fail on a missing table with a database error
    // instead of this message.
    requirePrecursorTable(reader_, logger_);
    preparePrecursors(std::nullopt);
}

// Builds the tables in one pass over the rows, starting from empty ones so that nothing of an
// earlier call remains. An error midway leaves them partly filled.
void KorixMsmsSpectraReader::preparePrecursors(const std::optional<ClosedInterval>& frameTimes) {
    tables_ = SpectraTables{};
    // The sets below live for this call only: their nodes come from one growing arena, not from
    // an allocation each.
    std::pmr::monotonic_buffer_resource arena;
    std::pmr::unordered_set<std::int64_t> wanted(&arena);
    if (precursorIds_) {
        wanted.reserve(precursorIds_->size());
        wanted.insert(precursorIds_->begin(), precursorIds_->end());
    }
    // Sorting by parent first keeps the rows of one parent together, so its transformation is
    // looked up once per parent and not once per row.
    const std::string sql = kPrecursorQuery + precursorFilter(precursorIds_, frameTimes) +
                            " ORDER BY pre.Parent, fmmi.Frame, pre.Id";
    CppSQLite3Query rows = reader_.getDb()->execQuery(sql);

    // Differs from the first row's parent, even from a NULL one, which reads as 0, so that row
    // fetches a transformation before a record needs it.
    std::int64_t currentParent = -1;
    qorv::calibration::ICalibrationTransformatorPtr transformator;
    std::optional<qorv::calibration::TofTransformatorInfo> info;
    // (frame, precursor) pairs seen: a precursor listed twice for a frame would be summed twice
    // and then be looked up again after its spectrum was delivered.
    std::pmr::set<std::pair<std::int64_t, std::int64_t>> seen(&arena);
    // Where each id's record is in the tables.
    std::pmr::unordered_map<std::int64_t, std::size_t> recordOf(&arena);
    for (; !rows.eof(); rows.nextRow()) {
        const std::int64_t id = rows.getInt64Field(0, 0);
        const std::int64_t parent = rows.getInt64Field(1, 0);
        const std::int64_t frame = rows.getInt64Field(2, 0);
        // Skipped before the scan numbers are checked, so bad values of a precursor nobody asked
        // for raise no error.
        if (precursorIds_ && wanted.count(id) == 0) {
            continue;
        }
        const std::uint32_t scanBegin = scanNumber(rows.getInt64Field(3, 0), id);
        const std::uint32_t scanEnd = scanNumber(rows.getInt64Field(4, 0), id);
        if (parent != currentParent) {
            currentParent = parent;
            transformator = mzTrafoOf_(parent);
            info.emplace(transformator);
        }
        if (!seen.emplace(frame, id).second) {
            QORV_RAISE_TRACED(CorruptDataError("Invalid data, precursor " + std::to_string(id) +
                                               " is listed more than once for frame " +
                                               std::to_string(frame)));
        }
        // The map keeps an index because the record vector may move its elements as it grows.
        // Precursor 7 in frames 11 and 12 of one parent gives one record, whose last frame becomes
        // 12, and two visits; its spectrum is delivered at the visit of frame 12.
        const auto [found, added] = recordOf.emplace(id, tables_.records.size());
        if (added) {
            tables_.records.emplace_back(id, frame, scanBegin, scanEnd, info->c0(),
                                         info->timeDelay(), info->timeBase(), widthParameter_,
                                         transformator);
        } else {
            PrecursorRecord& record = tables_.records[found->second];
            // Rows come by frame, so this is the latest frame; max() keeps it so even for
            // rows of one id under two parents.
            record.lastFrame = std::max(record.lastFrame, frame);
            // A record has a single scan range, which the extraction reads at every visit, so a
            // differing row could not be represented.
            if (record.scanBegin != scanBegin || record.scanEnd != scanEnd) {
                QORV_RAISE_TRACED(std::runtime_error(
                    "Invalid data, precursor scan ranges have to be identical for every frame, "
                    "mismatch for precursor " +
                    std::to_string(id)));
            }
        }
        tables_.visits.push_back({frame, found->second});
    }
    // Rows come by parent first: by frame, keeping their order within a frame.
    std::stable_sort(tables_.visits.begin(), tables_.visits.end(),
                     [](const FrameVisit& a, const FrameVisit& b) { return a.frame < b.frame; });
}

// Without a profile callback the extraction keeps sparse sums and finds peaks on them.
void KorixMsmsSpectraReader::readCentroidedSpectra(CentroidedSpectrumCallback callback) {
    readSpectra(std::move(callback), {});
}

// The empty centroided callback makes the extraction build dense profiles, on one thread.
void KorixMsmsSpectraReader::readProfileSpectra(ProfileSpectrumCallback callback) {
    readSpectra({}, std::move(callback));
}

// The extraction runs to its end within this call, callbacks included, so the temporary reader can
// refer to the tables held here. An error reaches the caller after the spectra of earlier steps
// were delivered.
void KorixMsmsSpectraReader::readSpectra(CentroidedSpectrumCallback centroided,
                                         ProfileSpectrumCallback profile) {
    RavoSpectraReader(reader_, tables_, widthParameter_)
        .extractSpectra(std::move(centroided), std::move(profile));
}

// Returns an empty list for a frame that is no precursor's parent. The query sets no order, so
// callers cannot count on ascending ids.
std::vector<std::int64_t> getPrecursorIdsOfFrame(ravo::OvdReader& reader, std::int64_t frame) {
    requirePrecursorTable(reader, qorv::logging::Logger::getLogger(kLoggerName));
    std::vector<std::int64_t> ids;
    CppSQLite3Query rows = reader.getDb()->execQuery("SELECT Id FROM Precursors WHERE Parent = " +
                                                     std::to_string(frame));
    for (; !rows.eof(); rows.nextRow()) {
        ids.push_back(rows.getInt64Field(0, 0));
    }
    return ids;
}

}  // namespace qorv::io::algorithms
