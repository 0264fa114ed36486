#include "RavoSpectraReader.hpp"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "DecodedRanges.hpp"
#include "SpectrumMemory.hpp"
#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/diag/Raise.hpp"
#include "qorv/io/ravo/OvdReader.hpp"
#include "qorv/sys/ThreadCount.hpp"
#include "qorv/sys/WorkerTeam.hpp"

namespace qorv::io::algorithms {

namespace {

// Room after the largest index of a profile, so that a peak at its end keeps its tail.
constexpr std::int64_t kProfileTail = 100;

// With worker threads, the steps go in batches of at most this many per thread...
constexpr std::size_t kStepsPerThread = 8;
constexpr std::size_t kMaxBatchSteps = 512;
// ...and ranges of about this many decoded (or copied) bytes at most, which the batch holds until
// its spectra are delivered.
constexpr std::uint64_t kBatchBytes = std::uint64_t{4} << 20;
// The calling thread's reading bounds the pace: beyond this many threads, more only wait for it
// and cost more to wake.
constexpr std::size_t kMaxThreads = 8;
// A thread is started for every so many steps at most: a few steps are done sooner than threads
// are started.
constexpr std::size_t kMinStepsPerThread = 4;
// A batch with a range this large is followed by one read apart from the workers, where the
// acquisition reader may use workers of its own.
constexpr std::uint64_t kLargeRangeBytes = std::uint64_t{1} << 20;

// What one extraction sums for a record: sparse sums for a centroided spectrum (its peaks are
// found on them), the dense profile when that profile is the result.
struct RecordSums {
    qorv::algorithm::WidthTable widths;
    qorv::algorithm::FullProfileProjector<int> projector;
    qorv::algorithm::SparseProfile sums;
    std::uint64_t profileLength = 0;  // the largest length requested so far

    explicit RecordSums(const PrecursorRecord& record)
        : widths(record.c0, record.timeDelay, record.timeBase, record.widthParameter) {}
};

// One visit of a record at a frame: the frame's scan range is added to the record's sums, whose
// spectrum is complete after it when `delivers`.
struct Step {
    std::int64_t frameId;
    const PrecursorRecord* record;
    std::size_t sums;  // of the extraction's record sums, the record's index in the tables
    bool delivers;
};

// Consecutive steps [first, last) with the ranges of all of them, or of all but the last, whose
// range could not be read.
struct Batch {
    explicit Batch(bool copyFrameBlocks) : ranges(copyFrameBlocks) {}

    std::size_t first = 0;
    std::size_t last = 0;
    DecodedRanges ranges;
    std::exception_ptr readError;  // of step first + ranges.size(), the last
    bool large = false;
};

// What one thread uses for the steps it processes.
struct Worker {
    std::vector<std::uint32_t> layout;  // of a range written from a copied frame block
    ScanFrame frame{0, 0, true};
    SpectrumPeaks found;  // the peaks of the current step, grown to the largest spectrum
};

template <class T>
void assignFrom(std::vector<T>& to, const std::vector<T>& from) {
    to.assign(from.begin(), from.end());
}

// Visits the frame table in ascending frame id. The calling thread reads the scan ranges through
// the acquisition reader and delivers every spectrum, in the order of the steps. With more than
// one thread (the process-wide count), a batch of steps is summed and its peaks found by a team
// of threads, while the calling thread reads the ranges of the next batch; every outcome, the
// first error included, is taken in step order, so the deliveries are those of one thread.
class Extraction {
  public:
    Extraction(ravo::OvdReader& reader, const SpectraTables& tables,
               const CentroidedSpectrumCallback& centroided, const ProfileSpectrumCallback& profile)
        : reader_(reader),
          centroided_(centroided),
          profile_(profile),
          longestProfile_(std::int64_t{reader.numBins()} + kProfileTail) {
        sums_.reserve(tables.records.size());
        for (const PrecursorRecord& record : tables.records) {
            sums_.emplace_back(record);
        }
        steps_.reserve(tables.visits.size());
        for (const auto& [frameId, r] : tables.visits) {
            const PrecursorRecord& record = tables.records[r];
            steps_.push_back({frameId, &record, r, frameId == record.lastFrame});
        }
        // Inside a parallel region of the host, or on a worker of the library, one thread works.
        // So do dense profiles, each as long as the acquisition's bins: their cost is clearing
        // and handing over that memory, which one warm buffer reused from spectrum to spectrum
        // does best.
        const std::size_t threads =
            omp_in_parallel() != 0 || !centroided_
                ? 1
                : std::min({static_cast<std::size_t>(std::max(1, qorv::sys::threadCount())),
                            steps_.size() / kMinStepsPerThread, kMaxThreads});
        if (threads > 1) {
            team_.emplace(threads);
        }
        threads_ = team_ ? team_->size() : 1;
        workers_.resize(threads_);
    }

    void run() {
        if (steps_.empty()) {
            return;
        }
        // With a team, type 2 ranges are written by the threads that take them.
        Batch batches[2] = {Batch(team_.has_value()), Batch(team_.has_value())};
        Batch* current = &batches[0];
        Batch* next = &batches[1];
        read(*current, 0);
        for (;;) {
            prepare(*current);
            const bool more = current->last < steps_.size();
            const bool readAlongside =
                more && threads_ > 1 && !current->large && current->readError == nullptr;
            process(*current, readAlongside ? next : nullptr);
            deliver(*current);
            if (!more) {
                return;
            }
            if (!readAlongside) {
                read(*next, current->last);
            }
            std::swap(current, next);
        }
    }

  private:
    // Reads the ranges of the steps from `first` on; a failure ends the batch at its step.
    // Throws nothing.
    void read(Batch& batch, std::size_t first) noexcept {
        batch.ranges.clear();
        batch.first = first;
        batch.readError = nullptr;
        batch.large = false;
        const std::size_t maxSteps =
            threads_ == 1 ? 1 : std::min(kStepsPerThread * threads_, kMaxBatchSteps);
        std::size_t s = first;
        while (s < steps_.size() && s - first < maxSteps && batch.ranges.bytes() < kBatchBytes) {
            const Step& step = steps_[s++];
            try {
                batch.ranges.read(reader_, step.frameId, step.record->scanBegin,
                                  step.record->scanEnd);
            } catch (...) {
                batch.readError = std::current_exception();
                break;
            }
            batch.large =
                batch.large || batch.ranges.bytes(batch.ranges.size() - 1) >= kLargeRangeBytes;
        }
        batch.last = s;
    }

    // Links the steps of each record in the batch into a chain, in step order, since they must be
    // summed one after the other, and lends the records the memory of delivered spectra.
    void prepare(const Batch& batch) {
        const std::size_t n = batch.ranges.size();
        order_.clear();
        for (std::size_t i = 0; i < n; ++i) {
            order_.emplace_back(steps_[batch.first + i].sums, i);
        }
        std::sort(order_.begin(), order_.end());
        next_.assign(n, kNone);
        heads_.clear();
        for (std::size_t k = 0; k < n; ++k) {
            if (k != 0 && order_[k - 1].first == order_[k].first) {
                next_[order_[k - 1].second] = order_[k].second;
            } else {
                heads_.push_back(order_[k].second);
            }
        }
        for (const std::size_t head : heads_) {
            RecordSums& sums = sums_[steps_[batch.first + head].sums];
            if (centroided_) {
                memory_.lend(sums.sums);
            } else {
                memory_.lend(sums.projector);
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            const Step& step = steps_[batch.first + i];
            if (step.delivers && centroided_) {
                memory_.lend(sums_[step.sums].widths);
            }
        }
        errors_.assign(n, nullptr);
        if (spectra_.size() < n) {
            spectra_.resize(n);
        }
    }

    // Processes the batch's chains, on the team's threads when there is a team; the calling
    // thread reads the ranges of `next` first, when given.
    void process(const Batch& batch, Batch* next) {
        nextHead_.store(0, std::memory_order_relaxed);
        if (!team_ || (heads_.size() < 2 && next == nullptr)) {
            // (Without a team no range is read alongside.)
            processChains(batch, 0);
            return;
        }
        team_->run([&](std::size_t worker) {
            if (worker == 0 && next != nullptr) {
                read(*next, batch.last);
            }
            processChains(batch, worker);
        });
    }

    // Takes chains of the batch until none is left. Throws nothing.
    void processChains(const Batch& batch, std::size_t worker) noexcept {
        for (std::size_t h = nextHead_.fetch_add(1, std::memory_order_relaxed); h < heads_.size();
             h = nextHead_.fetch_add(1, std::memory_order_relaxed)) {
            processChain(batch, heads_[h], worker);
        }
    }

    // The steps of one record in order, until one fails. Throws nothing.
    void processChain(const Batch& batch, std::size_t i, std::size_t worker) noexcept {
        for (; i != kNone; i = next_[i]) {
            try {
                processStep(batch, i, worker);
            } catch (...) {
                errors_[i] = std::current_exception();
                return;
            }
        }
    }

    // Adds the step's range into its record: sparse sums for a centroided spectrum, the dense
    // profile when that profile is the result. A delivering step of a centroided spectrum then
    // finds its peaks and converts their positions to m/z.
    void processStep(const Batch& batch, std::size_t i, std::size_t workerIndex) {
        const Step& step = steps_[batch.first + i];
        RecordSums& record = sums_[step.sums];
        Worker& worker = workers_[workerIndex];
        const std::int64_t maxIndex = collectRange(batch.ranges.layout(i, worker.layout),
                                                   batch.ranges.numScans(i), worker.frame);
        // A profile never needs to reach beyond the acquisition's bins; a corrupt index must not
        // make it gigabytes long.
        const std::int64_t wanted = std::min(maxIndex + kProfileTail, longestProfile_);
        record.profileLength = std::max(record.profileLength, static_cast<std::uint64_t>(wanted));
        if (!centroided_) {
            record.projector.setParameters(0, record.profileLength);
            record.projector.project(worker.frame);
            return;
        }
        record.sums.setParameters(0, record.profileLength);
        record.sums.project(worker.frame);
        if (!step.delivers) {
            return;
        }
        SpectrumPeaks& found = worker.found;
        found.clear();
        qorv::algorithm::findSumPeaks(record.widths, record.sums, 0, found.sink());
        step.record->transformator->DIndexToMass(found.positions);
        // Copied to vectors of their own, which need no more than the spectrum's size.
        SpectrumPeaks& spectrum = spectra_[i];
        assignFrom(spectrum.positions, found.positions);
        assignFrom(spectrum.heights, found.heights);
        assignFrom(spectrum.sums, found.sums);
    }

    // Hands the batch's complete spectra to the callbacks in step order, and throws the first
    // error, after the spectra of the steps before it.
    void deliver(const Batch& batch) {
        for (std::size_t i = 0; i < batch.last - batch.first; ++i) {
            if (i == batch.ranges.size()) {
                std::rethrow_exception(batch.readError);
            }
            if (errors_[i]) {
                std::rethrow_exception(errors_[i]);
            }
            const Step& step = steps_[batch.first + i];
            if (!step.delivers) {
                continue;
            }
            RecordSums& record = sums_[step.sums];
            if (centroided_) {
                // What a host does not take over serves a later spectrum of the slot.
                SpectrumPeaks& peaks = spectra_[i];
                centroided_(step.record->key, std::move(peaks.positions), std::move(peaks.heights),
                            std::move(peaks.sums));
                memory_.giveBack(std::move(record.sums));
                memory_.giveBack(std::move(record.widths));
            } else if (profile_) {
                std::vector<std::int32_t> values = record.projector.releaseProfile();
                profile_(step.record->key, std::move(values));
                memory_.giveBack(std::move(values));
            } else {
                QORV_RAISE_TRACED(std::runtime_error("Missing callback for extract precursor"));
            }
        }
    }

    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    ravo::OvdReader& reader_;
    const CentroidedSpectrumCallback& centroided_;
    const ProfileSpectrumCallback& profile_;
    const std::int64_t longestProfile_;
    std::vector<Step> steps_;
    std::vector<RecordSums> sums_;
    std::optional<qorv::sys::WorkerTeam> team_;
    std::size_t threads_ = 1;
    std::vector<Worker> workers_;
    SpectrumMemory memory_;
    // The current batch's chains: (record, step) sorted, the next step of each, the first ones.
    std::vector<std::pair<std::size_t, std::size_t>> order_;
    std::vector<std::size_t> next_;
    std::vector<std::size_t> heads_;
    std::atomic<std::size_t> nextHead_{0};  // the first chain no thread has taken
    // Per step of the current batch: its error, and the peaks of a delivering step.
    std::vector<std::exception_ptr> errors_;
    std::vector<SpectrumPeaks> spectra_;
};

}  // namespace

RavoSpectraReader::RavoSpectraReader(ravo::OvdReader& reader, const SpectraTables& tables,
                                     double widthParameter)
    : logger_(qorv::logging::Logger::getLogger("qorv.io.algorithms.RavoSpectraReader")),
      reader_(reader),
      tables_(tables),
      widthParameter_(widthParameter) {}

void RavoSpectraReader::extractSpectra(CentroidedSpectrumCallback centroided,
                                       ProfileSpectrumCallback profile) {
    Extraction(reader_, tables_, centroided, profile).run();
}

}  // namespace qorv::io::algorithms
