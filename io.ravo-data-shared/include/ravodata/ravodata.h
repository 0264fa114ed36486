/* C interface of the acquisition reader library (libravodata.so).
 *
 * Every function uses the C calling convention and is safe to call from any host thread; calls
 * on one handle must not overlap. Functions return 0 on failure and keep a per-thread text of
 * the last error. */
#ifndef RAVODATA_RAVODATA_H
#define RAVODATA_RAVODATA_H

#define RAVODATA_VERSION_MAJOR 0
#define RAVODATA_VERSION_MINOR 1
#define RAVODATA_VERSION_PATCH 0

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

#ifdef __cplusplus
}
#endif

#endif /* RAVODATA_RAVODATA_H */
