/* A tiny C host built against the installed package: reads the scans of the first frame of a
 * frame acquisition and the first line spectrum of a spectrum acquisition.
 *   host <frame folder> <spectrum folder> */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <ravodata/ravodata.h>

/* Takes the error function as a parameter because the ravo and ovs calls each have their own.
   Returns 1 so that main can use it as the exit code. */
static int fail(const char* what, uint32_t (*last_error)(char*, uint32_t)) {
    char text[512];
    last_error(text, sizeof text);
    fprintf(stderr, "%s failed: %s\n", what, text);
    return 1;
}

int main(int argc, char** argv) {
    /* Enum constants, since C needs constant expressions for fixed array sizes. */
    enum { scan_count = 10, max_peaks = 64 };
    uint64_t frames;
    uint64_t spectra;
    uint32_t bytes;
    uint32_t* scans;
    uint32_t peaks = 0;
    uint32_t line_peaks;
    double positions[max_peaks];
    float intensities[max_peaks];
    uint32_t i;

    if (argc != 3) {
        fprintf(stderr, "usage: %s <frame folder> <spectrum folder>\n", argv[0]);
        return 2;
    }
    printf("ravodata %s\n", RAVODATA_VERSION_STRING);

    frames = ravo_open(argv[1], 0);
    if (frames == 0) {
        return fail("ravo_open", ravo_get_last_error_string);
    }
    /* The first call only asks for the size in bytes; the second, with a buffer of that size, has
       to return the same number. */
    bytes = ravo_read_scans_v2(frames, 1, 0, scan_count, NULL, 0);
    if (bytes == 0) {
        return fail("ravo_read_scans_v2", ravo_get_last_error_string);
    }
    scans = malloc(bytes);
    if (scans == NULL || ravo_read_scans_v2(frames, 1, 0, scan_count, scans, bytes) != bytes) {
        return fail("ravo_read_scans_v2", ravo_get_last_error_string);
    }
    /* The result starts with one peak count per scan. */
    for (i = 0; i < scan_count; ++i) {
        peaks += scans[i];
    }
    free(scans);
    ravo_close(frames);
    /* Each peak adds an index and an intensity to the 10 counts, 4 bytes each: 3 peaks make 4 *
       (10 + 6) = 64 bytes. */
    if (bytes != 4u * (scan_count + 2u * peaks)) {
        fprintf(stderr, "result of %u bytes for %u peaks\n", bytes, peaks);
        return 1;
    }
    printf("frame 1: %u peaks in scans 0-%d\n", peaks, scan_count - 1);

    spectra = ovs_open(argv[2], 0);
    if (spectra == 0) {
        return fail("ovs_open", ovs_get_last_error_string);
    }
    line_peaks = ovs_read_line_spectrum(spectra, 1, positions, intensities, max_peaks);
    ovs_close(spectra);
    /* A number above max_peaks is the size needed, with the arrays left unfilled, so positions[0]
       could not be printed. */
    if (line_peaks == 0 || line_peaks > max_peaks) {
        return fail("ovs_read_line_spectrum", ovs_get_last_error_string);
    }
    printf("spectrum 1: %u peaks, the first at index %.2f\n", line_peaks, positions[0]);
    /* A frame without peaks also ends with exit code 1. */
    return peaks > 0 ? 0 : 1;
}
