// Fuzz target of compression type 1 (per-scan LZF): the input is a block, read through
// OvdReaderCache and decompressUimf, as a scan range and as single scans. Only the library's own
// errors come out, and a scan decodes to no more peaks than its bytes can hold.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "FuzzCheck.hpp"
#include "PlacedInput.hpp"
#include "qorv/io/ravo/detail/decompression/OvdReaderCache.hpp"
#include "qorv/io/ravo/detail/uimf-decompression/UimfDecoding.hpp"

namespace {

constexpr std::uint32_t kMaxScans = 64;
constexpr std::size_t kMaxScanBytes = 0x400000;

struct Count {
    std::uint64_t peaks = 0;
    void operator()(std::uint32_t, std::uint32_t) { ++peaks; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qorv::io::ravo::OvdReaderCache cache;
    static std::int64_t previous = 0;
    auto [stream, offset] = qorv::fuzz::placeAfter(previous, data, size);
    std::vector<std::uint8_t> work(1000);
    std::atomic_flag warned = ATOMIC_FLAG_INIT;
    try {
        cache.fill(stream, 1, offset, 0, 0);
    } catch (const std::exception&) {
        return 0;
    }
    const std::uint32_t scans = std::min<std::uint32_t>(cache.header().numScans(), kMaxScans);
    for (const bool wholeRange : {true, false}) {
        try {
            if (wholeRange && scans > 0) {
                cache.fill(stream, 1, offset, 0, scans);
            }
            for (std::uint32_t s = 0; s < scans; ++s) {
                if (!wholeRange) {
                    cache.fill(stream, 1, offset, s);
                }
                const auto [bytes, length] = cache.get(s);
                Count count;
                qorv::io::ravo::decompressUimf(bytes, length, count, work, kMaxScanBytes, 1000u,
                                               &warned, 1, s);
                qorv::fuzz::check(count.peaks <= kMaxScanBytes / 4);
            }
        } catch (const std::exception&) {
        }
    }
    return 0;
}
