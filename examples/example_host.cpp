// A host of libravodata.so: loads the library at run time, opens a frame acquisition and a
// spectrum acquisition, reads one frame's scans, the centroided MS/MS spectrum of one precursor
// and one spectrum, and prints a short summary.
//   example_host <path to libravodata.so> <frame acquisition folder> <spectrum folder>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ravodata/ravodata.h"

namespace {

void* library = nullptr;

template <class Function>
Function* lookup(const char* name) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "missing function %s\n", name);
        std::exit(1);
    }
    return reinterpret_cast<Function*>(symbol);
}
#define LOOKUP(name) lookup<decltype(::name)>(#name)

std::string lastError(uint32_t (*get)(char*, uint32_t)) {
    std::string text(get(nullptr, 0), '\0');
    get(text.data(), static_cast<uint32_t>(text.size()));
    text.pop_back();
    return text;
}

// A centroided spectrum as the library delivers it.
struct Centroids {
    int64_t id = 0;
    std::vector<double> mz;
    std::vector<float> intensities;
};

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
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    const auto ravo_open = LOOKUP(ravo_open);
    const auto ravo_close = LOOKUP(ravo_close);
    const auto ravo_read_scans_v2 = LOOKUP(ravo_read_scans_v2);
    const auto ravo_get_last_error_string = LOOKUP(ravo_get_last_error_string);
    const auto ravo_read_korix_msms_v2 = LOOKUP(ravo_read_korix_msms_v2);
    const auto ovs_open = LOOKUP(ovs_open);
    const auto ovs_close = LOOKUP(ovs_close);
    const auto ovs_read_line_spectrum = LOOKUP(ovs_read_line_spectrum);
    const auto ovs_get_last_error_string = LOOKUP(ovs_get_last_error_string);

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
    std::vector<uint32_t> buffer(bytes / 4);
    ravo_read_scans_v2(frames, frame, scanBegin, scanEnd, buffer.data(), bytes);
    const uint32_t numScans = scanEnd - scanBegin;
    uint64_t peaks = 0, intensitySum = 0;
    uint32_t busiestScan = 0, busiestCount = 0, maxIntensity = 0;
    std::size_t at = numScans;
    for (uint32_t s = 0; s < numScans; ++s) {
        const uint32_t count = buffer[s];
        const uint32_t* intensities = buffer.data() + at + count;
        for (uint32_t p = 0; p < count; ++p) {
            intensitySum += intensities[p];
            maxIntensity = std::max(maxIntensity, intensities[p]);
        }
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
    if (ravo_read_scans_v2(frames, 999, 0, 1, nullptr, 0) == 0) {
        std::printf("  frame 999: %s\n", lastError(ravo_get_last_error_string).c_str());
    }
    // The MS/MS spectrum of precursor 3, summed over the frames it was fragmented in.
    const int64_t precursor = 3;
    Centroids centroids;
    if (ravo_read_korix_msms_v2(frames, &precursor, 1, collectCentroids, &centroids) == 0) {
        std::fprintf(stderr, "ravo_read_korix_msms_v2 failed: %s\n",
                     lastError(ravo_get_last_error_string).c_str());
        return 1;
    }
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
    ovs_close(spectra);
    dlclose(library);
    return 0;
}
