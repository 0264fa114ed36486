#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "qorv/algorithm/process-frames/FullProfileProjector.hpp"
#include "qorv/algorithm/process-frames/SparseProfile.hpp"
#include "qorv/algorithm/process-frames/SumPeakFinder.hpp"

namespace qorv::io::algorithms {

// The peaks of a centroided spectrum: fractional indices (m/z once converted), heights, sums.
struct SpectrumPeaks {
    std::vector<double> positions;
    std::vector<float> heights;
    std::vector<float> sums;

    void clear() {
        positions.clear();
        heights.clear();
        sums.clear();
    }
    std::size_t size() const { return positions.size(); }
    qorv::algorithm::PeakSink sink() { return {&positions, &heights, &sums, 0.0F}; }
};

// The memory of delivered spectra, kept to be that of later ones, so that an extraction stops
// allocating once it has delivered its largest spectra: a long dense profile is freshly mapped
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

  private:
    std::vector<std::vector<std::int32_t>> profiles_;   // contents left by a host
    std::vector<qorv::algorithm::SparseProfile> sums_;  // cleared
    std::vector<qorv::algorithm::WidthTable> tables_;   // only their memory is lent
};

}  // namespace qorv::io::algorithms
