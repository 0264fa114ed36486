#include "RavoSpectraReader.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "qorv/algorithm/datastructures/dataframe/DataFrame.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/io/ravo/OvdReader.hpp"
#include "qorv/io/ravo/detail/ScanDecoding.hpp"

namespace qorv::io::algorithms {

namespace {

using Frame = qorv::algorithm::DataFrame<int, int>;

// Room after the largest index of a profile, so that a peak at its end keeps its tail.
constexpr std::int64_t kProfileTail = 100;

// Collects the decoded peaks with a non-zero intensity of a scan range into the data frame, scan
// by scan, from the acquisition reader's layout of the decoded range (which decodes whole scans
// at once). The data frame stores ints: indices beyond the int range become negative (and fall
// outside every profile), intensities beyond it saturate.
class ScanCollector {
  public:
    explicit ScanCollector(Frame& frame) : frame_(frame) {}

    // Decodes scans [scanBegin, scanEnd) of `frameId` with the reader's default normalisation
    // into the data frame, which is reset first.
    void collect(ravo::OvdReader& reader, std::int64_t frameId, std::uint32_t scanBegin,
                 std::uint32_t scanEnd) {
        frame_.reset();
        maxIndex_ = 0;
        if (scanBegin >= scanEnd) {
            // No scan to decode; the checks of a range (and their errors) stay the reader's.
            NoPeaks none;
            ravo::decodeScanRange(reader, frameId, scanBegin, scanEnd, none,
                                  ravo::NormalizationType::Automatic);
            return;
        }
        const auto read = [&] {
            return reader.readScanRange(frameId, scanBegin, scanEnd,
                                        ravo::NormalizationType::Automatic, layout_.data(),
                                        4 * std::uint64_t{layout_.size()});
        };
        const std::uint64_t bytes = read();
        if (bytes > 4 * std::uint64_t{layout_.size()}) {
            layout_.resize(static_cast<std::size_t>(bytes / 4));
            read();
        }
        const std::uint32_t* counts = layout_.data();
        const std::uint32_t* body = counts + (scanEnd - scanBegin);
        for (std::uint32_t s = 0; s < scanEnd - scanBegin; ++s) {
            const std::uint32_t peaks = counts[s];
            const std::uint32_t* indices = body;
            const std::uint32_t* intensities = body + peaks;
            body += 2 * std::size_t{peaks};
            const auto [indicesOut, intensitiesOut] = frame_.startWriteScan(peaks);
            // Every peak is written, and the next one goes over it when its intensity is 0.
            std::size_t kept = 0;
            for (std::uint32_t k = 0; k < peaks; ++k) {
                indicesOut[kept] = static_cast<int>(indices[k]);
                intensitiesOut[kept] = static_cast<int>(
                    std::min<std::uint32_t>(intensities[k], std::numeric_limits<int>::max()));
                kept += intensities[k] != 0 ? 1 : 0;
            }
            frame_.commitScan(kept);
            if (kept != 0) {
                maxIndex_ = std::max<std::int64_t>(maxIndex_, indicesOut[kept - 1]);
            }
        }
    }

    // The largest last index over the written scans, 0 when none has entries.
    std::int64_t maxIndex() const { return maxIndex_; }

  private:
    struct NoPeaks {
        void operator()(std::uint32_t /*index*/, std::uint32_t /*intensity*/) {}
        void scanDone(std::uint32_t /*scan*/) {}
    };

    Frame& frame_;
    std::vector<std::uint32_t> layout_;  // the reader's layout of the last range, grown to fit
    std::int64_t maxIndex_ = 0;
};

// The memory of delivered spectra, kept to be that of later ones, so that an extraction stops
// allocating once it has delivered its largest spectrum: a long dense profile is freshly mapped
// memory, and touching it for every precursor would cost more than summing it.
class SpectrumMemory {
  public:
    // Gives an empty record the storage of an earlier spectrum of its kind.
    void lend(qorv::algorithm::FullProfileProjector<int>& projector) {
        if (projector.size() == 0 && !profiles_.empty()) {
            projector.adoptStorage(std::move(profiles_.back()));
            profiles_.pop_back();
        }
    }
    void lend(qorv::algorithm::SparseProfile& sums) {
        if (sums.size() == 0 && !sums_.empty()) {
            sums = std::move(sums_.back());
            sums_.pop_back();
        }
    }
    void lend(qorv::algorithm::WidthTable& widths) {
        if (!tables_.empty()) {
            widths.adoptStorage(std::move(tables_.back()));
            tables_.pop_back();
        }
    }
    void giveBack(qorv::algorithm::WidthTable&& widths) { tables_.push_back(std::move(widths)); }
    // A host that did not take the vector over leaves its memory for the next spectrum.
    void giveBack(std::vector<std::int32_t>&& profile) {
        if (profile.capacity() != 0) {
            profiles_.push_back(std::move(profile));
        }
    }
    void giveBack(qorv::algorithm::SparseProfile&& sums) {
        sums.clear();
        sums_.push_back(std::move(sums));
    }

    // The peak vectors of the next centroided spectrum, empty.
    struct Peaks {
        std::vector<double> positions;
        std::vector<float> heights;
        std::vector<float> sums;
    };
    Peaks& peaks() {
        peaks_.positions.clear();
        peaks_.heights.clear();
        peaks_.sums.clear();
        return peaks_;
    }

  private:
    std::vector<std::vector<std::int32_t>> profiles_;   // contents left by a host
    std::vector<qorv::algorithm::SparseProfile> sums_;  // cleared
    std::vector<qorv::algorithm::WidthTable> tables_;   // only their memory is lent
    Peaks peaks_;  // the vectors handed to the callback, unless it took them over
};

// Adds a decoded scan range into a record: sparse sums for a centroided spectrum (its peaks are
// found on them), the dense profile when that profile is the result.
void project(PrecursorRecord& record, const Frame& frame, bool centroided, SpectrumMemory& memory) {
    if (centroided) {
        memory.lend(record.sums);
        record.sums.setParameters(0, record.profileLength);
        record.sums.project(frame);
    } else {
        memory.lend(record.projector);
        record.projector.setParameters(0, record.profileLength);
        record.projector.project(frame);
    }
}

void deliver(std::int64_t key, PrecursorRecord& record,
             const CentroidedSpectrumCallback& centroided, const ProfileSpectrumCallback& profile,
             SpectrumMemory& memory) {
    if (centroided) {
        SpectrumMemory::Peaks& peaks = memory.peaks();
        memory.lend(record.widths);
        qorv::algorithm::findSumPeaks(record.widths, record.sums, 0,
                                      {&peaks.positions, &peaks.heights, &peaks.sums, 0.0F});
        record.transformator->DIndexToMass(peaks.positions);
        centroided(key, std::move(peaks.positions), std::move(peaks.heights),
                   std::move(peaks.sums));
        memory.giveBack(std::move(record.sums));
        memory.giveBack(std::move(record.widths));
    } else if (profile) {
        std::vector<std::int32_t> values = record.projector.releaseProfile();
        profile(key, std::move(values));
        memory.giveBack(std::move(values));
    } else {
        QORV_RAISE_TRACED(std::runtime_error("Missing callback for extract precursor"));
    }
}

}  // namespace

RavoSpectraReader::RavoSpectraReader(ravo::OvdReader& reader, SpectraTables tables,
                                     double widthParameter)
    : logger_(qorv::logging::Logger::getLogger("qorv.io.algorithms.RavoSpectraReader")),
      reader_(reader),
      tables_(std::move(tables)),
      widthParameter_(widthParameter) {}

void RavoSpectraReader::extractSpectra(CentroidedSpectrumCallback centroided,
                                       ProfileSpectrumCallback profile) {
    Frame frame(0, 0, true);
    ScanCollector collector(frame);
    SpectrumMemory memory;
    // A profile never needs to reach beyond the acquisition's bins; a corrupt index must not
    // make it gigabytes long.
    const std::int64_t longestProfile = std::int64_t{reader_.numBins()} + kProfileTail;
    for (const auto& [frameId, keys] : tables_.frames) {
        for (const std::int64_t key : keys) {
            PrecursorRecord& record = tables_.records.at(key);
            collector.collect(reader_, frameId, record.scanBegin, record.scanEnd);
            const std::int64_t wanted =
                std::min(collector.maxIndex() + kProfileTail, longestProfile);
            record.profileLength =
                std::max(record.profileLength, static_cast<std::uint64_t>(wanted));
            project(record, frame, static_cast<bool>(centroided), memory);
            if (frameId == record.lastFrame) {
                deliver(key, record, centroided, profile, memory);
                tables_.records.erase(key);
            }
        }
    }
}

}  // namespace qorv::io::algorithms
