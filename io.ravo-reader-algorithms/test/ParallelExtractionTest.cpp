// Spectra summed and searched on worker threads are delivered as one thread delivers them: the
// same spectra in the same order, and the same first error after the same deliveries.

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SpectraReaderFixture.hpp"
#include "qorv/io/algorithms/KorixMsmsSpectraReader.hpp"
#include "qorv/test/BlockEncoding.hpp"
#include "qorv/test/ErrorText.hpp"
#include "qorv/test/RandomFrames.hpp"
#include "qorv/test/ScopedThreadCount.hpp"

namespace qorv::io::algorithms::testing {
namespace {

using qorv::io::ravo::CompressionType;

constexpr double kWidthParameter = 15000.0;
constexpr std::int64_t kFirstFragmentFrame = 10;
constexpr std::int64_t kFragmentFrames = 30;
constexpr std::uint32_t kScans = 40;
constexpr std::uint32_t kWorkers = 4;

bool sameDeliveries(const Deliveries& a, const Deliveries& b) {
    if (a.all.size() != b.all.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.all.size(); ++i) {
        const Delivery& x = a.all[i];
        const Delivery& y = b.all[i];
        if (x.id != y.id || x.mz != y.mz || x.heights != y.heights || x.sums != y.sums ||
            x.profile != y.profile) {
            return false;
        }
    }
    return true;
}

// Random fragment frames; precursors over one to three of them (some across many frames, so that
// a record is summed in several batches, some twice in one), a few with empty scan ranges.
class ParallelExtraction : public SpectraReaderTest,
                           public ::testing::WithParamInterface<CompressionType> {
  protected:
    void SetUp() override {
        acquisition.setCompressionType(GetParam());
        std::mt19937 rng(5);
        qorv::test::RandomScanOptions options;
        options.numScans = kScans;
        options.maxPeaksPerScan = 30;
        options.maxIndex = 20000;
        options.strictlyAscending = GetParam() == CompressionType::ScanLzf;
        acquisition.frames = {patternFrame(1, 2, 500), patternFrame(2, 2, 600)};
        for (std::int64_t f = 0; f < kFragmentFrames; ++f) {
            qorv::test::TestFrame frame;
            frame.id = kFirstFragmentFrame + f;
            frame.scans = qorv::test::randomScans(rng, options);
            acquisition.frames.push_back(frame);
        }
        std::uniform_int_distribution<std::int64_t> frameOf(0, kFragmentFrames - 1);
        std::uniform_int_distribution<std::uint32_t> scanOf(0, kScans);
        for (std::int64_t id = 1; id <= 150; ++id) {
            acquisition.precursors.push_back({id, 1 + id % 2, 0.0});
            std::uint32_t begin = scanOf(rng);
            std::uint32_t end = scanOf(rng);
            if (begin > end) {
                std::swap(begin, end);
            }
            const std::int64_t first = frameOf(rng);
            const std::int64_t frames = id % 10 == 0 ? 3 : 1;
            const std::int64_t step = id % 20 == 0 ? 1 : 7;
            for (std::int64_t k = 0; k < frames; ++k) {
                const std::int64_t frame =
                    kFirstFragmentFrame + (first + k * step) % kFragmentFrames;
                acquisition.msmsWindows.push_back({id, frame, begin, end});
            }
        }
    }

    // The reader of every precursor, over the acquisition as the test left it.
    KorixMsmsSpectraReader& korix() {
        if (korix_ == nullptr) {
            std::vector<std::int64_t> ids;
            for (const auto& precursor : acquisition.precursors) {
                ids.push_back(precursor.id);
            }
            korix_ = std::make_unique<KorixMsmsSpectraReader>(open(), std::move(ids),
                                                              kWidthParameter, lookup());
        }
        return *korix_;
    }

    // Every spectrum, with `workers` threads.
    Deliveries extract(std::uint32_t workers, bool centroided) {
        const qorv::test::ScopedThreadCount count(workers);
        Deliveries deliveries;
        if (centroided) {
            korix().readCentroidedSpectra(deliveries.centroided());
        } else {
            korix().readProfileSpectra(deliveries.profile());
        }
        return deliveries;
    }

  private:
    std::unique_ptr<KorixMsmsSpectraReader> korix_;
};

TEST_P(ParallelExtraction, DeliversTheSpectraOfOneThread) {
    for (const bool centroided : {true, false}) {
        SCOPED_TRACE(centroided ? "centroided" : "profile");
        const Deliveries serial = extract(1, centroided);
        ASSERT_EQ(serial.all.size(), 150U);
        EXPECT_TRUE(sameDeliveries(serial, extract(kWorkers, centroided)));
        // Again, with the memory the first read left.
        EXPECT_TRUE(sameDeliveries(serial, extract(kWorkers, centroided)));
    }
}

TEST_P(ParallelExtraction, AFailingCallbackStopsAfterTheSameDeliveries) {
    const Deliveries serial = extract(1, true);
    const qorv::test::ScopedThreadCount count(kWorkers);
    std::vector<std::int64_t> delivered;
    const auto failAt70 = [&](std::int64_t id, std::vector<double>&&, std::vector<float>&&,
                              std::vector<float>&&) {
        if (delivered.size() == 70) {
            throw std::runtime_error("host failure");
        }
        delivered.push_back(id);
    };
    EXPECT_EQ(qorv::test::errorText([&] { korix().readCentroidedSpectra(failAt70); }),
              "host failure");
    const std::vector<std::int64_t> ids = serial.ids();
    EXPECT_EQ(delivered, std::vector<std::int64_t>(ids.begin(), ids.begin() + 70));
}

// A fragment frame whose block cannot be decoded: the spectra of the steps before its first range
// come, then its error, whatever ranges the workers or the next batch had reached.
TEST_P(ParallelExtraction, ACorruptFrameFailsAfterTheSameDeliveries) {
    qorv::test::TestFrame& corrupt = acquisition.frames[2 + kFragmentFrames * 2 / 3];
    corrupt.rawBlock = std::vector<std::uint8_t>(64, 0xA5);
    const auto run = [&](std::uint32_t workers, Deliveries& deliveries) {
        const qorv::test::ScopedThreadCount count(workers);
        return qorv::test::errorText(
            [&] { korix().readCentroidedSpectra(deliveries.centroided()); });
    };
    Deliveries serial;
    const std::string serialError = run(1, serial);
    ASSERT_FALSE(serialError.empty());
    ASSERT_GT(serial.all.size(), 40U);
    Deliveries parallel;
    EXPECT_EQ(run(kWorkers, parallel), serialError);
    EXPECT_TRUE(sameDeliveries(serial, parallel));
}

INSTANTIATE_TEST_SUITE_P(Layouts, ParallelExtraction,
                         ::testing::Values(CompressionType::ScanLzf, CompressionType::FrameZstd));

}  // namespace
}  // namespace qorv::io::algorithms::testing
