// Fuzz target of compression type 3 (zstd spectra): the first input byte holds the three flags
// of the acquisition (bits 0-2: line spectra, peak widths, profile spectra) and the line-peak
// count + 2 (bits 3-7); the rest is a block, read through OvsSpectraReader. Only the library's
// own errors come out, and a line spectrum has the peak count asked for.
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "FuzzCheck.hpp"
#include "PlacedInput.hpp"
#include "qorv/io/ravo/detail/decompression/OvsSpectraReader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    // A reader for each combination of flags, renewed every kRenewal inputs, so that buffers
    // grown to their 1 GiB limits for a few blocks do not add up.
    constexpr int kRenewal = 32;
    struct Kept {
        std::unique_ptr<qorv::io::ravo::OvsSpectraReader> reader;
        int uses = 0;
        std::int64_t previous = 0;
    };
    static std::array<Kept, 8> kept;
    Kept& mine = kept[flags & 7];
    if (mine.uses++ % kRenewal == 0) {
        mine.reader.reset();
        mine.reader =
            std::make_unique<qorv::io::ravo::OvsSpectraReader>(flags & 1, flags & 2, flags & 4);
    }
    qorv::io::ravo::OvsSpectraReader& reader = *mine.reader;
    auto [stream, offset] = qorv::fuzz::placeAfter(mine.previous, data + 1, size - 1);
    const std::int64_t peaks = static_cast<std::int64_t>(flags >> 3) - 2;
    std::vector<double> positions;
    std::vector<float> intensities;
    std::vector<float> widths;
    std::vector<std::uint32_t> profile;
    for (int round = 0; round < 2; ++round) {
        try {
            reader.fillLineSpectrum(stream, 1, offset);
            reader.getLineSpectrum(1, peaks, positions, intensities,
                                   (flags & 2) ? &widths : nullptr);
            qorv::fuzz::check(positions.size() == static_cast<std::size_t>(peaks));
        } catch (const std::exception&) {
        }
        try {
            reader.fillProfileSpectrum(stream, 1, offset);
            reader.getProfileSpectrum(profile);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
