// Fuzz target of compression type 2 (zstd frames): the input is a block, read through
// OvdFrameReader and decoded by decodeRLE2 and by the bulk writeRLE2Scan of the exported reading.
// Only the library's own errors come out, scans stay within the frame, and both decoders give the
// same peaks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "FuzzCheck.hpp"
#include "PlacedInput.hpp"
#include "qorv/io/ravo/detail/decompression/OvdFrameReader.hpp"
#include "qorv/io/ravo/detail/decompression/Rle2Decoding.hpp"

namespace {

constexpr std::uint32_t kMaxScans = 4096;

struct Collect {
    std::vector<std::uint32_t> indices;
    std::vector<std::uint32_t> intensities;
    void operator()(std::uint32_t index, std::uint32_t intensity) {
        indices.push_back(index);
        intensities.push_back(intensity);
    }
};

void decodeScan(const qorv::io::ravo::OvdFrameReader& reader, std::uint32_t scan) {
    using qorv::fuzz::check;
    namespace decoding = qorv::io::ravo::decoding;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    const auto& data = reader.get(scan, first, last);
    check(first <= last && last <= data.size() / 4);
    Collect peaks;
    decoding::decodeRLE2(data, first, last, peaks, 1, scan);
    check(peaks.indices.size() <= data.size() / 8);
    const qorv::io::ravo::binary::BytePlanes planes(data);
    const std::size_t n = peaks.indices.size();
    check(decoding::checkRLE2Scan(planes, first, last, 1, scan) == n);
    std::vector<std::uint32_t> bulk(2 * n);
    decoding::writeRLE2Scan(planes, first, last, reinterpret_cast<std::uint8_t*>(bulk.data()),
                            reinterpret_cast<std::uint8_t*>(bulk.data() + n), {});
    check(std::equal(peaks.indices.begin(), peaks.indices.end(), bulk.begin()) &&
          std::equal(peaks.intensities.begin(), peaks.intensities.end(), bulk.begin() + n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qorv::io::ravo::OvdFrameReader reader;
    static std::int64_t previous = 0;
    auto [stream, offset] = qorv::fuzz::placeAfter(previous, data, size);
    try {
        reader.fill(stream, 1, offset);
    } catch (const std::exception&) {
        return 0;
    }
    const std::uint32_t scans = std::min<std::uint32_t>(reader.numScans(), kMaxScans);
    for (std::uint32_t s = 0; s < scans; ++s) {
        try {
            decodeScan(reader, s);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
