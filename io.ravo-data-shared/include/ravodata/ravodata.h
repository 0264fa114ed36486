/* C interface of the acquisition reader library (libravodata.so).
 *
 * Two families of functions:
 *   ravo_  frame acquisitions: a folder with "analysis.ovd" and "analysis.ovd_bin";
 *   ovs_   spectrum acquisitions: a folder with "analysis.ovs" and "analysis.ovs_bin".
 *
 * Handles. An open function returns a handle (non-zero) for the folder; every later call of the
 * same family takes it, and the family's close function releases it. 0, a handle that was never
 * returned, one already closed and one of the other family are refused as errors.
 *
 * Errors. Functions return 0 on failure and store a text of the failure for the calling thread
 * and family; ravo_get_last_error_string / ovs_get_last_error_string read it. A later success
 * does not clear it. No exception or other failure ever leaves a function.
 *
 * Threads. Any host thread may call any function. Calls on one handle from several threads take
 * turns (each runs alone on its instance); calls on different handles run at the same time. A
 * close that races calls on its handle takes effect once they have ended, and every later call
 * with the handle is refused. A handle value is never handed out twice within a process.
 *
 * Buffers. Reading functions always compute the whole result and return the size it needs; they
 * copy it only when the given buffer is large enough, and otherwise leave the buffer untouched.
 * A null buffer is allowed only with length 0 (to ask for the size). */
#ifndef RAVODATA_RAVODATA_H
#define RAVODATA_RAVODATA_H

#include "ravodata/ravodata_version.h"

#if defined(RAVODATA_BUILDING_LIBRARY)
#define RAVODATA_EXPORT __attribute__((visibility("default")))
#else
#define RAVODATA_EXPORT
#endif

#ifdef __cplusplus
#include <cstdint>
extern "C" {
#else
#include <stdint.h>
#endif

/* Callbacks through which spectra are handed to the host (no result). */
typedef void (*ravo_centroided_spectrum_callback)(int64_t id, uint32_t num_peaks,
                                                  const double* mz_values,
                                                  const float* intensities);
typedef void (*ravo_centroided_spectrum_callback_v2)(int64_t id, uint32_t num_peaks,
                                                     const double* mz_values,
                                                     const float* intensities, void* user_data);
typedef void (*ravo_profile_spectrum_callback)(int64_t id, uint32_t num_points,
                                               const int32_t* intensities);
typedef void (*ravo_profile_spectrum_callback_v2)(int64_t id, uint32_t num_points,
                                                  const int32_t* intensities, void* user_data);

/* ---- Frame acquisitions ------------------------------------------------------------------ */

/* Opens the frame acquisition in the folder `path` (UTF-8, zero-terminated). A non-zero
 * use_recalibrated_state asks for the recalibration state of the folder's "calibration.sqlite"
 * when there is one. Returns the handle, or 0 on failure (invalid UTF-8, missing folder or files,
 * unsupported schema or compression, unreasonable digitizer settings, ...). */
RAVODATA_EXPORT uint64_t ravo_open(const char* path, uint32_t use_recalibrated_state);

/* Releases the handle and everything opened for it. 0 and handles that are not open are
 * ignored. Sets no error. */
RAVODATA_EXPORT void ravo_close(uint64_t handle);

/* Copies the calling thread's last error text of the frame family ("<no error>" when there is
 * none) into buffer: at most buffer_length - 1 characters and a terminating NUL; nothing when
 * buffer_length is 0 or buffer is null. Returns the text's length + 1, whether or not it fit. */
RAVODATA_EXPORT uint32_t ravo_get_last_error_string(char* buffer, uint32_t buffer_length);

/* 1 when the handle reads its calibrations from a recalibration state, else 0 (also for a handle
 * that is not open). Sets no error. */
RAVODATA_EXPORT uint32_t ravo_has_recalibrated_state(uint64_t handle);

/* Sets the number of worker threads of the library's parallel work for the whole process
 * (0: the OpenMP runtime's default; at most 1024). Same function as ovs_set_num_threads. */
RAVODATA_EXPORT void ravo_set_num_threads(uint32_t num_threads);

/* Reads the peaks of scans [scan_begin, scan_end) of frame frame_id, with the intensity
 * normalisation that the acquisition's schema implies. Layout of the result (uint32 values):
 * one peak count per scan, then for each scan its peaks' indices followed by their
 * intensities. Returns the size of the result in bytes (4 * (scans + 2 * peaks)), copying it
 * only when buffer_length is at least that; 0 on failure (scan_end <= scan_begin, unknown frame,
 * scan out of range, corrupt data, result of 2^30 values or more). */
RAVODATA_EXPORT uint32_t ravo_read_scans_v2(uint64_t handle, int64_t frame_id, uint32_t scan_begin,
                                            uint32_t scan_end, void* buffer,
                                            uint32_t buffer_length);

/* As ravo_read_scans_v2, with the intensities as stored (no normalisation). */
RAVODATA_EXPORT uint32_t ravo_read_scans_internal(uint64_t handle, int64_t frame_id,
                                                  uint32_t scan_begin, uint32_t scan_end,
                                                  void* buffer, uint32_t buffer_length);

/* Conversions. The functions below take count values from the input array and write count
 * results to the output array, which may be the same array. They return 1 on success and 0 on
 * failure (the last error tells why; the output array is then unspecified). count 0 returns 1 for
 * an open handle without looking at the frame; null arrays are refused with any other count.
 *
 * m/z. A frame's m/z calibration is the one of its MzCalibration row in the acquisition (or of the
 * recalibration state in use), compensated for the frame's temperatures. Indices are fractional
 * time-of-flight indices. The handle keeps the calibration of the last frame it converted, so that
 * repeated calls for one frame read nothing. Errors: "No m/z trafo available." (the frame's
 * calibration row is missing), unknown frames and unusable calibration rows. */
RAVODATA_EXPORT uint32_t ravo_index_to_mz(uint64_t handle, int64_t frame_id,
                                          const double* index_array, double* mz_array,
                                          uint32_t count);
RAVODATA_EXPORT uint32_t ravo_mz_to_index(uint64_t handle, int64_t frame_id,
                                          const double* mz_array, double* index_array,
                                          uint32_t count);

/* Mobility. Scan numbers (fractional allowed) to the inverse reduced mobility 1/K0 (V s/cm^2) or
 * to the ramp voltage (V), and back, through the frame's RavoCalibration row: a linear voltage
 * ramp over the scans and 1/K0 = 1 / (c0 + c1 / V) inside the row's voltage window, continued
 * linearly outside it. The calibration is read for every call. Errors: "No mobility trafo
 * available." (the frame's row is missing), an unknown frame, and the ramp and coefficient checks
 * of the row (e.g. "Ramp in positive mode must be decreasing.", "vmax is too large."). */
RAVODATA_EXPORT uint32_t ravo_scannum_to_oneoverk0(uint64_t handle, int64_t frame_id,
                                                   const double* scan_numbers,
                                                   double* one_over_k0, uint32_t count);
RAVODATA_EXPORT uint32_t ravo_oneoverk0_to_scannum(uint64_t handle, int64_t frame_id,
                                                   const double* one_over_k0,
                                                   double* scan_numbers, uint32_t count);
RAVODATA_EXPORT uint32_t ravo_scannum_to_voltage(uint64_t handle, int64_t frame_id,
                                                 const double* scan_numbers, double* voltages,
                                                 uint32_t count);
RAVODATA_EXPORT uint32_t ravo_voltage_to_scannum(uint64_t handle, int64_t frame_id,
                                                 const double* voltages, double* scan_numbers,
                                                 uint32_t count);

/* Collision cross section (CCS, in square angstroms) and 1/K0 (V s/cm^2) of an ion of the given
 * charge and m/z, by the Mason-Schamp relation with nitrogen as drift gas at 305 K. The two are
 * inverse to each other. Charge 0 gives +infinity (1/K0) and 0.0 (CCS). Need no handle and never
 * fail; any thread. */
RAVODATA_EXPORT double ravo_ccs_to_oneoverk0_for_mz(double ccs, int32_t charge, double mz);
RAVODATA_EXPORT double ravo_oneoverk0_to_ccs_for_mz(double one_over_k0, int32_t charge,
                                                    double mz);

/* ---- Spectra of frame acquisitions ------------------------------------------------------- */

/* MS/MS spectra of korix precursors. Each precursor was fragmented over one scan range in one or
 * more frames; its spectrum sums that range over all of them (intensities normalised as in
 * ravo_read_scans_v2). A centroided spectrum holds each peak's m/z (through the calibration of
 * the precursor's parent frame) and summed intensity; a profile holds the summed intensity of
 * every time-of-flight index from 0. Each spectrum goes to the callback once, with the precursor
 * id, when its last frame has been read: in ascending order of that frame, precursors completed
 * in one frame by parent frame, then id. The arrays are valid only during the callback, which
 * must not call the library with the same handle.
 *
 * Returns 1 when every spectrum has been delivered (also when no listed id exists), 0 on failure;
 * spectra delivered before a failure stay delivered. Failures: no Precursors table ("No
 * Precursor table found. This is not a KORIX analysis"), a precursor whose scan range differs
 * between its frames, a precursor listed twice for one frame, a parent frame without m/z
 * calibration ("No m/z trafo available."), corrupt frames. With a non-zero count a null
 * `precursors` ("expected non-null 'precursors' pointer") and a null callback ("expected
 * non-null callback") are refused; with count 0 nothing is read or called. */
RAVODATA_EXPORT uint32_t ravo_read_korix_msms(uint64_t handle, const int64_t* precursors,
                                              uint32_t count,
                                              ravo_centroided_spectrum_callback callback);

/* As ravo_read_korix_msms, for the precursors selected in frame frame_id (Precursors.Parent); a
 * null callback is refused. A frame without precursors delivers nothing and returns 1. */
RAVODATA_EXPORT uint32_t ravo_read_korix_msms_for_frame(uint64_t handle, int64_t frame_id,
                                                        ravo_centroided_spectrum_callback callback);

/* As ravo_read_korix_msms; the callback also receives user_data. */
RAVODATA_EXPORT uint32_t ravo_read_korix_msms_v2(uint64_t handle, const int64_t* precursors,
                                                 uint32_t count,
                                                 ravo_centroided_spectrum_callback_v2 callback,
                                                 void* user_data);

/* As ravo_read_korix_msms_for_frame; the callback also receives user_data. */
RAVODATA_EXPORT uint32_t ravo_read_korix_msms_for_frame_v2(
    uint64_t handle, int64_t frame_id, ravo_centroided_spectrum_callback_v2 callback,
    void* user_data);

/* As ravo_read_korix_msms, delivering profiles. */
RAVODATA_EXPORT uint32_t ravo_read_korix_profile_msms(uint64_t handle, const int64_t* precursors,
                                                      uint32_t count,
                                                      ravo_profile_spectrum_callback callback);

/* As ravo_read_korix_msms_for_frame, delivering profiles. */
RAVODATA_EXPORT uint32_t ravo_read_korix_profile_msms_for_frame(
    uint64_t handle, int64_t frame_id, ravo_profile_spectrum_callback callback);

/* As ravo_read_korix_profile_msms; the callback also receives user_data. */
RAVODATA_EXPORT uint32_t ravo_read_korix_profile_msms_v2(
    uint64_t handle, const int64_t* precursors, uint32_t count,
    ravo_profile_spectrum_callback_v2 callback, void* user_data);

/* As ravo_read_korix_profile_msms_for_frame; the callback also receives user_data. */
RAVODATA_EXPORT uint32_t ravo_read_korix_profile_msms_for_frame_v2(
    uint64_t handle, int64_t frame_id, ravo_profile_spectrum_callback_v2 callback,
    void* user_data);

/* The centroided spectrum of scans [scan_begin, scan_end) of frame frame_id, delivered once with
 * the frame id (an empty range gives no peaks). Returns 1, or 0 on failure: a null callback
 * ("expected non-null callback"), an unknown frame ("Invalid frame Id: <id>"), a range beyond
 * the frame ("Invalid scan range for frame, got [<begin>, <end>], frame has only [<n>] scans"),
 * scan_end < scan_begin ("Invalid scan range, scan_end must be >= scan_begin"), no m/z
 * calibration, corrupt data. */
RAVODATA_EXPORT uint32_t ravo_extract_centroided_spectrum_for_frame(
    uint64_t handle, int64_t frame_id, uint32_t scan_begin, uint32_t scan_end,
    ravo_centroided_spectrum_callback_v2 callback, void* user_data);

/* As ravo_extract_centroided_spectrum_for_frame, delivering the profile (an empty range gives
 * 100 zeros). */
RAVODATA_EXPORT uint32_t ravo_extract_profile_for_frame(uint64_t handle, int64_t frame_id,
                                                        uint32_t scan_begin, uint32_t scan_end,
                                                        ravo_profile_spectrum_callback_v2 callback,
                                                        void* user_data);

/* ---- Spectrum acquisitions --------------------------------------------------------------- */

/* As ravo_open, for a spectrum acquisition. */
RAVODATA_EXPORT uint64_t ovs_open(const char* path, uint32_t use_recalibrated_state);

/* As ravo_close, for a spectrum-acquisition handle. */
RAVODATA_EXPORT void ovs_close(uint64_t handle);

/* As ravo_get_last_error_string, for the spectrum family's last error. */
RAVODATA_EXPORT uint32_t ovs_get_last_error_string(char* buffer, uint32_t buffer_length);

/* As ravo_has_recalibrated_state, for a spectrum-acquisition handle. */
RAVODATA_EXPORT uint32_t ovs_has_recalibrated_state(uint64_t handle);

/* Same function as ravo_set_num_threads. */
RAVODATA_EXPORT void ovs_set_num_threads(uint32_t num_threads);

/* Reads the line spectrum spectrum_id: peak positions as fractional indices, intensities.
 * Returns the number of peaks, copying them only when array_length is at least that; 0 for a
 * spectrum without peaks and on failure (the last error tells them apart). */
RAVODATA_EXPORT uint32_t ovs_read_line_spectrum(uint64_t handle, int64_t spectrum_id,
                                                double* index_array, float* intensity_array,
                                                uint32_t array_length);

/* As ovs_read_line_spectrum, with each peak's width; fails when the acquisition stores no
 * widths. */
RAVODATA_EXPORT uint32_t ovs_read_line_spectrum_with_width(uint64_t handle, int64_t spectrum_id,
                                                           double* index_array,
                                                           float* intensity_array,
                                                           float* width_array,
                                                           uint32_t array_length);

/* Reads the profile spectrum spectrum_id: one uint32 intensity per index. Returns the number of
 * values, copying them only when buffer_length (in values) is at least that; 0 on failure. */
RAVODATA_EXPORT uint32_t ovs_read_profile_spectrum(uint64_t handle, int64_t spectrum_id,
                                                   void* buffer, uint32_t buffer_length);

/* As ravo_index_to_mz and ravo_mz_to_index, for spectrum spectrum_id; the spectrum's calibration
 * is read for every call. */
RAVODATA_EXPORT uint32_t ovs_index_to_mz(uint64_t handle, int64_t spectrum_id,
                                         const double* index_array, double* mz_array,
                                         uint32_t count);
RAVODATA_EXPORT uint32_t ovs_mz_to_index(uint64_t handle, int64_t spectrum_id,
                                         const double* mz_array, double* index_array,
                                         uint32_t count);

#ifdef __cplusplus
}
#endif

#endif /* RAVODATA_RAVODATA_H */
