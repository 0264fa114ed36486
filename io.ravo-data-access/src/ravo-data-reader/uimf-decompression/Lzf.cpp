/*
 * Checks the lengths for lzf_decompress and turns its errno report of a corrupt stream into an
 * exception.
 */
#include "qorv/io/ravo/detail/uimf-decompression/Lzf.hpp"

#include <cerrno>
#include <stdexcept>

#include <lzf.h>

#include "qorv/diag/Raise.hpp"
#include "qorv/io/uimf/InvalidInputStream.hpp"

namespace qorv::io::uimf {

namespace {
constexpr std::uint64_t kMaxLength = 0xFFFFFFFFu;
}

std::uint64_t decompressLzf(const std::uint8_t* in, std::uint64_t inLength, std::uint8_t* out,
                            std::uint64_t outLength) {
    if (inLength == 0) {
        QORV_RAISE_TRACED(std::invalid_argument("Must provide non-empty input stream."));
    }
    // Comes after the input check, so empty input raises even when there is no output to write.
    if (out == nullptr || outLength == 0) {
        return 0;
    }
    // The casts below would cut longer lengths to 32 bits; the maximum itself is refused too.
    if (inLength >= kMaxLength || outLength >= kMaxLength) {
        QORV_RAISE_TRACED(
            std::invalid_argument("Input or output length exceeds maximum value of unsigned."));
    }
    // errno is only set on failure; a stale EINVAL must not read as a corrupt stream.
    errno = 0;
    const unsigned int written = lzf_decompress(in, static_cast<unsigned int>(inLength), out,
                                                static_cast<unsigned int>(outLength));
    // Other failures, such as an output buffer that is too small, reach the caller as a zero.
    if (written == 0 && errno == EINVAL) {
        QORV_RAISE_LOCATED(InvalidInputStream());
    }
    return written;
}

}  // namespace qorv::io::uimf
