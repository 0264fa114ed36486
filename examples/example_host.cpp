// A host of libravodata.so: loads the library at run time, opens a frame acquisition and a
// spectrum acquisition, reads one frame's scans, the centroided MS/MS spectrum of one precursor
// and one spectrum, converts their positions to m/z and the frame's scans to 1/K0, and prints a
// short summary.
//   example_host <path to libravodata.so> <frame acquisition folder> <spectrum folder>
#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ravodata/ravodata.h"

namespace {

// Handle from dlopen; main sets it before the first LOOKUP, because lookup() searches in it.
void* library = nullptr;

// Ends the program with status 1 when the symbol is missing, so callers never receive a null
// pointer and need no check.
template <class Function>
Function* lookup(const char* name) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "missing function %s\n", name);
        std::exit(1);
    }
    return reinterpret_cast<Function*>(symbol);
}
// One name gives both the function type, taken from the header, and the symbol string. The leading
// :: matters in main: there each variable has the name of its function and would otherwise hide
// the header's declaration in its own initialiser.
#define LOOKUP(name) lookup<decltype(::name)>(#name)

// Works for both error getters. The first call, without a buffer, returns the size needed and the
// second fills the text.
std::string lastError(uint32_t (*get)(char*, uint32_t)) {
    std::string text(get(nullptr, 0), '\0');
    get(text.data(), static_cast<uint32_t>(text.size()));
    // The reported size counts the terminating zero, which std::string must not keep as a
    // character.
    text.pop_back();
    return text;
}

// A centroided spectrum as the library delivers it.
struct Centroids {
    int64_t id = 0;
    std::vector<double> mz;
    std::vector<float> intensities;
};

// Callback for the library; userData is the Centroids object that main passed along with it. The
// arrays are copied so that main can use them after the reading call has returned. A further
// delivery would replace the earlier one, not add to it.
void collectCentroids(int64_t id, uint32_t count, const double* mz, const float* intensities,
                      void* userData) {
    auto* centroids = static_cast<Centroids*>(userData);
    centroids->id = id;
    centroids->mz.assign(mz, mz + count);
    centroids->intensities.assign(intensities, intensities + count);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <libravodata.so> <frame folder> <spectrum folder>\n",
                     argv[0]);
        return 2;
    }
    // RTLD_LOCAL keeps the library's symbols out of the global scope, so they are reached through
    // this handle with dlsym.
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    // Everything is looked up before anything is opened, so a missing function ends the program
    // with no acquisition open.
    const auto ravo_open = LOOKUP(ravo_open);
    const auto ravo_close = LOOKUP(ravo_close);
    const auto ravo_read_scans_v2 = LOOKUP(ravo_read_scans_v2);
    const auto ravo_get_last_error_string = LOOKUP(ravo_get_last_error_string);
    const auto ravo_read_korix_msms_v2 = LOOKUP(ravo_read_korix_msms_v2);
    const auto ovs_open = LOOKUP(ovs_open);
    const auto ovs_close = LOOKUP(ovs_close);
    const auto ovs_read_line_spectrum = LOOKUP(ovs_read_line_spectrum);
    const auto ovs_get_last_error_string = LOOKUP(ovs_get_last_error_string);
    const auto ravo_index_to_mz = LOOKUP(ravo_index_to_mz);
    const auto ravo_scannum_to_oneoverk0 = LOOKUP(ravo_scannum_to_oneoverk0);
    const auto ravo_oneoverk0_to_ccs_for_mz = LOOKUP(ravo_oneoverk0_to_ccs_for_mz);
    const auto ovs_index_to_mz = LOOKUP(ovs_index_to_mz);

    const uint64_t frames = ravo_open(argv[2], 0);
    if (frames == 0) {
        std::fprintf(stderr, "ravo_open failed: %s\n",
                     lastError(ravo_get_last_error_string).c_str());
        return 1;
    }
    // Frame 1, scans [0, 400): ask for the size, then read.
    const int64_t frame = 1;
    const uint32_t scanBegin = 0, scanEnd = 400;
    const uint32_t bytes = ravo_read_scans_v2(frames, frame, scanBegin, scanEnd, nullptr, 0);
    if (bytes == 0) {
        std::fprintf(stderr, "ravo_read_scans_v2 failed: %s\n",
                     lastError(ravo_get_last_error_string).c_str());
        return 1;
    }
    // The size is in bytes, the data in 32-bit words: the 400 counts alone take 1600 bytes.
    std::vector<uint32_t> buffer(bytes / 4);
    ravo_read_scans_v2(frames, frame, scanBegin, scanEnd, buffer.data(), bytes);
    const uint32_t numScans = scanEnd - scanBegin;
    uint64_t peaks = 0, intensitySum = 0;
    uint32_t busiestScan = 0, busiestCount = 0, maxIntensity = 0;
    // The lowest index starts at the largest value so that the first peak replaces it. Without
    // peaks it keeps that value, which is why the conversion below depends on peaks > 0.
    uint32_t lowestIndex = UINT32_MAX, highestIndex = 0;
    struct Peak {
        uint32_t scan, index, intensity;
    };
    std::vector<Peak> all;
    // The buffer holds one peak count per scan, then for each scan its indices followed by its
    // intensities. With counts 2, 0, 1 the data starts at word 3: scan 0 has indices at 3-4 and
    // intensities at 5-6, scan 1 has nothing, and scan 2 has its index at 7 and its intensity at
    // 8.
    std::size_t at = numScans;
    for (uint32_t s = 0; s < numScans; ++s) {
        const uint32_t count = buffer[s];
        const uint32_t* indices = buffer.data() + at;
        const uint32_t* intensities = buffer.data() + at + count;
        for (uint32_t p = 0; p < count; ++p) {
            intensitySum += intensities[p];
            maxIntensity = std::max(maxIntensity, intensities[p]);
            lowestIndex = std::min(lowestIndex, indices[p]);
            highestIndex = std::max(highestIndex, indices[p]);
            all.push_back({scanBegin + s, indices[p], intensities[p]});
        }
        // The strict comparison lets the earliest scan win a tie.
        if (count > busiestCount) {
            busiestCount = count;
            busiestScan = scanBegin + s;
        }
        peaks += count;
        at += 2 * std::size_t{count};
    }
    std::printf("Frame acquisition %s\n", argv[2]);
    std::printf("  frame %lld, scans %u-%u: %llu peaks in %u bytes\n",
                static_cast<long long>(frame), scanBegin, scanEnd - 1,
                static_cast<unsigned long long>(peaks), bytes);
    std::printf("  busiest scan %u with %u peaks; summed intensity %llu, highest %u\n", busiestScan,
                busiestCount, static_cast<unsigned long long>(intensitySum), maxIntensity);

    // Positions to m/z and scans to 1/K0 with the frame's calibrations.
    if (peaks > 0) {
        const double range[2] = {static_cast<double>(lowestIndex),
                                 static_cast<double>(highestIndex)};
        double mzRange[2];
        const double scans[2] = {static_cast<double>(scanBegin), static_cast<double>(scanEnd - 1)};
        double mobilityRange[2];
        // If the first conversion fails the second is not called, so the error text read below
        // belongs to the one that failed.
        if (ravo_index_to_mz(frames, frame, range, mzRange, 2) == 0 ||
            ravo_scannum_to_oneoverk0(frames, frame, scans, mobilityRange, 2) == 0) {
            std::fprintf(stderr, "conversion failed: %s\n",
                         lastError(ravo_get_last_error_string).c_str());
            return 1;
        }
        std::printf("  m/z %.4f - %.4f; 1/K0 of scans %u-%u: %.4f - %.4f V s/cm^2\n", mzRange[0],
                    mzRange[1], scanBegin, scanEnd - 1, mobilityRange[0], mobilityRange[1]);
        // The most intense peaks, with m/z, 1/K0 and the CCS of a singly charged ion.
        const std::size_t shown = std::min<std::size_t>(all.size(), 5);
        // Only the first shown elements end up sorted, the rest are left in no particular order.
        // With fewer than five peaks the whole vector is sorted.
        std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(shown), all.end(),
                          [](const Peak& a, const Peak& b) { return a.intensity > b.intensity; });
        std::vector<double> indices, scanNumbers;
        for (std::size_t i = 0; i < shown; ++i) {
            indices.push_back(all[i].index);
            scanNumbers.push_back(all[i].scan);
        }
        std::vector<double> mz(shown), mobility(shown);
        const auto count = static_cast<uint32_t>(shown);
        // Entry i of each array belongs to all[i], so the results can be printed side by side.
        ravo_index_to_mz(frames, frame, indices.data(), mz.data(), count);
        ravo_scannum_to_oneoverk0(frames, frame, scanNumbers.data(), mobility.data(), count);
        std::printf("  most intense peaks:\n");
        for (std::size_t i = 0; i < shown; ++i) {
            std::printf("    intensity %u at scan %u: m/z %.4f, 1/K0 %.4f, CCS (z = 1) %.1f A^2\n",
                        all[i].intensity, all[i].scan, mz[i], mobility[i],
                        ravo_oneoverk0_to_ccs_for_mz(mobility[i], 1, mz[i]));
        }
    }
    // Unlike for frame 1, a zero size here only prints the library's error text and the program
    // goes on.
    if (ravo_read_scans_v2(frames, 999, 0, 1, nullptr, 0) == 0) {
        std::printf("  frame 999: %s\n", lastError(ravo_get_last_error_string).c_str());
    }
    // The MS/MS spectrum of precursor 3, summed over the frames it was fragmented in.
    const int64_t precursor = 3;
    // Filled by collectCentroids through the last argument of the call below.
    Centroids centroids;
    if (ravo_read_korix_msms_v2(frames, &precursor, 1, collectCentroids, &centroids) == 0) {
        std::fprintf(stderr, "ravo_read_korix_msms_v2 failed: %s\n",
                     lastError(ravo_get_last_error_string).c_str());
        return 1;
    }
    // Positions are sorted instead of the values, so m/z and intensity stay paired. Intensities
    // 10, 40, 20 give the order 1, 2, 0.
    std::vector<std::size_t> order(centroids.mz.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return centroids.intensities[a] > centroids.intensities[b];
    });
    std::printf("  precursor %lld: centroided MS/MS spectrum with %zu peaks; most intense m/z",
                static_cast<long long>(centroids.id), centroids.mz.size());
    for (std::size_t i = 0; i < std::min<std::size_t>(order.size(), 5); ++i) {
        std::printf("%s %.4f (%.0f)", i == 0 ? ":" : ",", centroids.mz[order[i]],
                    centroids.intensities[order[i]]);
    }
    std::printf("\n");
    ravo_close(frames);

    const uint64_t spectra = ovs_open(argv[3], 0);
    if (spectra == 0) {
        std::fprintf(stderr, "ovs_open failed: %s\n", lastError(ovs_get_last_error_string).c_str());
        return 1;
    }
    // Without arrays the call gives the number of peaks, not bytes as for the scans; it sizes both
    // arrays for the second call.
    const uint32_t count = ovs_read_line_spectrum(spectra, 1, nullptr, nullptr, 0);
    std::vector<double> positions(count);
    std::vector<float> intensities(count);
    ovs_read_line_spectrum(spectra, 1, positions.data(), intensities.data(), count);
    std::printf("Spectrum acquisition %s\n", argv[3]);
    std::printf("  spectrum 1: %u line peaks", count);
    for (uint32_t i = 0; i < std::min<uint32_t>(count, 3); ++i) {
        std::printf("%s (index %.2f, intensity %.0f)", i == 0 ? ":" : ",", positions[i],
                    intensities[i]);
    }
    std::printf("%s\n", count > 3 ? ", ..." : "");
    // front() and back() need at least one element, so an empty spectrum skips the conversion.
    if (count > 0) {
        std::vector<double> mz(count);
        if (ovs_index_to_mz(spectra, 1, positions.data(), mz.data(), count) == 0) {
            std::fprintf(stderr, "ovs_index_to_mz failed: %s\n",
                         lastError(ovs_get_last_error_string).c_str());
            return 1;
        }
        std::printf("  its peaks at m/z %.4f - %.4f\n", mz.front(), mz.back());
    }
    // Must come before dlclose, after which the function pointers are no longer valid.
    ovs_close(spectra);
    dlclose(library);
    return 0;
}
