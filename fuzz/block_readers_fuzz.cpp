// Fuzz target of the block readers and scan decoders. The first byte picks the reader, the rest
// is a block file whose first block starts at offset 0:
//   0: type 1 (per-scan LZF) through OvdReaderCache and decompressUimf, range and single scans;
//   1: type 2 (zstd frame) through OvdFrameReader, decodeRLE2 and the bulk writeRLE2Scan;
//   2: type 3 (zstd spectra) through OvsSpectraReader; the second byte holds the three flags and
//      the line-peak count.
// Invariants: only the library's own errors come out, and decoded results stay within what the
// block can hold.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "qorv/io/ravo/detail/decompression/OvdFrameReader.hpp"
#include "qorv/io/ravo/detail/decompression/OvdReaderCache.hpp"
#include "qorv/io/ravo/detail/decompression/OvsSpectraReader.hpp"
#include "qorv/io/ravo/detail/decompression/Rle2Decoding.hpp"
#include "qorv/io/ravo/detail/uimf-decompression/UimfDecoding.hpp"

namespace {

// A sink for decompressUimf that keeps a number instead of the peaks, so a scan that expands to
// very many peaks costs no memory here.
struct Count {
    std::uint64_t peaks = 0;
    void operator()(std::uint32_t, std::uint32_t) { ++peaks; }
};

// A sink for decodeRLE2 that keeps the peaks in decoding order in two parallel vectors, which
// fuzzType2 compares element by element with the bulk decoder's arrays.
struct Collect {
    std::vector<std::uint32_t> indices;
    std::vector<std::uint32_t> intensities;
    void operator()(std::uint32_t index, std::uint32_t intensity) {
        indices.push_back(index);
        intensities.push_back(intensity);
    }
};

// std::abort is not an exception, so a broken condition ends the process even inside the try
// blocks below, whose handlers accept library errors as a normal outcome.
void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void fuzzType1(std::istream& stream) {
    qorv::io::ravo::OvdReaderCache cache;
    std::vector<std::uint8_t> work(1000);
    std::atomic_flag warned = ATOMIC_FLAG_INIT;
    try {
        // The empty scan range is enough to make the header available; the scans themselves are
        // loaded in the two forms below.
        cache.fill(stream, 1, 0, 0, 0);
    } catch (const std::exception&) {
        return;
    }
    // The count comes from the input, so the cap bounds the work: a header with 1000 scans still
    // gives 64 per form.
    const std::uint32_t scans = std::min<std::uint32_t>(cache.header().numScans(), 64);
    // Form 0 loads all scans with one fill and then takes them from the cache; form 1 fills before
    // each scan. An error ends its form at that scan, and form 1 still runs after form 0 has
    // failed.
    for (int form = 0; form < 2; ++form) {
        try {
            if (form == 0 && scans > 0) {
                cache.fill(stream, 1, 0, 0, scans);
            }
            for (std::uint32_t s = 0; s < scans; ++s) {
                if (form == 1) {
                    cache.fill(stream, 1, 0, s);
                }
                const auto [bytes, size] = cache.get(s);
                Count count;
                qorv::io::ravo::decompressUimf(bytes, size, count, work, 0x400000, 1000u, &warned,
                                               1, s);
                check(count.peaks <= 0x400000 / 4);
            }
        } catch (const std::exception&) {
        }
    }
}

void fuzzType2(std::istream& stream) {
    qorv::io::ravo::OvdFrameReader reader;
    try {
        reader.fill(stream, 1, 0);
    } catch (const std::exception&) {
        return;
    }
    const std::uint32_t scans = std::min<std::uint32_t>(reader.numScans(), 4096);
    for (std::uint32_t s = 0; s < scans; ++s) {
        try {
            std::uint32_t first = 0;
            std::uint32_t last = 0;
            const auto& data = reader.get(s, first, last);
            // The scan's bounds count 4-byte words of the frame data: with 40 bytes, last may be
            // 10 at most.
            check(first <= last && last <= data.size() / 4);
            Collect peaks;
            qorv::io::ravo::decoding::decodeRLE2(data, first, last, peaks, 1, s);
            // At most one peak per 8 bytes, so 40 bytes of data allow 5 peaks.
            check(peaks.indices.size() <= data.size() / 8);
            // The bulk decoder of the exported reading gives the same peaks.
            const qorv::io::ravo::binary::BytePlanes planes(data);
            const std::size_t n = peaks.indices.size();
            // This has to come before writeRLE2Scan, which gets bare pointers and no capacity: the
            // count checked here is what sizes the output.
            check(qorv::io::ravo::decoding::checkRLE2Scan(planes, first, last, 1, s) == n);
            // Indices first, then intensities: with n = 3 they fill elements 0 to 2 and 3 to 5.
            std::vector<std::uint32_t> bulk(2 * n);
            qorv::io::ravo::decoding::writeRLE2Scan(
                planes, first, last, reinterpret_cast<std::uint8_t*>(bulk.data()),
                reinterpret_cast<std::uint8_t*>(bulk.data() + n), {});
            check(std::equal(peaks.indices.begin(), peaks.indices.end(), bulk.begin()) &&
                  std::equal(peaks.intensities.begin(), peaks.intensities.end(), bulk.begin() + n));
        } catch (const std::exception&) {
        }
    }
}

void fuzzType3(std::istream& stream, std::uint8_t flags) {
    qorv::io::ravo::OvsSpectraReader reader(flags & 1, flags & 2, flags & 4);
    // The upper five bits give -2 to 29, so negative counts are tried too. A second byte of 47 is
    // 5 * 8 + 7: all three flags and 5 - 2 = 3 peaks.
    const std::int64_t peaks = static_cast<std::int64_t>(flags >> 3) - 2;
    std::vector<double> positions;
    std::vector<float> intensities;
    std::vector<float> widths;
    std::vector<std::uint32_t> profile;
    // The second round repeats the reads with the same reader and the already used vectors. Line
    // and profile have a try block each, so a failing line spectrum does not keep the profile from
    // being read.
    for (int round = 0; round < 2; ++round) {
        try {
            reader.fillLineSpectrum(stream, 1, 0);
            reader.getLineSpectrum(1, peaks, positions, intensities,
                                   (flags & 2) ? &widths : nullptr);
            check(positions.size() == static_cast<std::size_t>(peaks));
        } catch (const std::exception&) {
        }
        try {
            reader.fillProfileSpectrum(stream, 1, 0);
            reader.getProfileSpectrum(profile);
        } catch (const std::exception&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // The block starts at byte 2 for all three readers, although the second byte matters to type 3
    // alone.
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data) + 2, size - 2));
    switch (data[0] % 3) {
        case 0:
            fuzzType1(stream);
            break;
        case 1:
            fuzzType2(stream);
            break;
        default:
            fuzzType3(stream, data[1]);
            break;
    }
    return 0;
}
