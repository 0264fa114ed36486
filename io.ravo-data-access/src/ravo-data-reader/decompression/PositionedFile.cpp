/*
 * Lets a std::istream read a file through pread, with the position kept in the buffer object
 * instead of the descriptor. Seeks only record a target, and reads go straight into the caller's
 * memory, apart from the single byte that underflow holds for peeking. The file size is cached for
 * hasBytes and for seeks from the end.
 */
#include "qorv/io/ravo/detail/decompression/PositionedFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "qorv/io/ravo/detail/decompression/BinaryBlock.hpp"

namespace qorv::io::ravo::binary {

// A failed open does not throw: fd_ stays negative, after which seeks return -1 and reads deliver
// nothing.
PositionedFileBuffer::PositionedFileBuffer(const std::string& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    refreshSize();
}

PositionedFileBuffer::~PositionedFileBuffer() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void PositionedFileBuffer::refreshSize() {
    struct stat status {};
    if (fd_ >= 0 && ::fstat(fd_, &status) == 0) {
        size_ = static_cast<std::int64_t>(status.st_size);
    }
}

bool PositionedFileBuffer::hasBytes(std::uint64_t count) {
    const std::int64_t here = position();
    if (here <= size_ && count <= static_cast<std::uint64_t>(size_ - here)) {
        return true;
    }
    // The file may have grown since its size was cached, so it is asked again only when the cached
    // size says no.
    refreshSize();
    return here <= size_ && count <= static_cast<std::uint64_t>(size_ - here);
}

PositionedFileBuffer::pos_type PositionedFileBuffer::seekoff(off_type offset,
                                                             std::ios_base::seekdir direction,
                                                             std::ios_base::openmode /*which*/) {
    std::int64_t base = 0;
    if (direction == std::ios_base::cur) {
        base = position();
    } else if (direction == std::ios_base::end) {
        base = size_;
    }
    const std::int64_t target = base + static_cast<std::int64_t>(offset);
    if (fd_ < 0 || target < 0) {
        return pos_type(off_type(-1));
    }
    // The byte held for peeking belongs to the old position and would otherwise be delivered after
    // the seek.
    setg(nullptr, nullptr, nullptr);
    position_ = target;
    return pos_type(off_type(target));
}

PositionedFileBuffer::pos_type PositionedFileBuffer::seekpos(pos_type position,
                                                             std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}

std::streamsize PositionedFileBuffer::xsgetn(char* out, std::streamsize count) {
    std::streamsize done = 0;
    // position_ is already past a held byte, so that byte has to be delivered first or it would be
    // lost.
    if (gptr() < egptr() && count > 0) {
        *out = *gptr();
        gbump(1);
        done = 1;
    }
    // pread may return fewer bytes than asked for, so it is repeated until the count is reached,
    // the file ends or an error other than an interruption occurs.
    while (done < count && fd_ >= 0) {
        const ssize_t got = ::pread(fd_, out + done, static_cast<std::size_t>(count - done),
                                    static_cast<off_t>(position_));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        position_ += got;
        done += got;
    }
    return done;
}

PositionedFileBuffer::int_type PositionedFileBuffer::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    if (xsgetn(&held_, 1) != 1) {
        return traits_type::eof();
    }
    setg(&held_, &held_, &held_ + 1);
    return traits_type::to_int_type(held_);
}

PositionedFile::PositionedFile(const std::string& path) : std::istream(nullptr), buffer_(path) {
    // The base class is constructed before buffer_ exists, so the buffer is attached here; this
    // also clears the bad bit set by the null one.
    rdbuf(&buffer_);
}

bool hasBytes(std::istream& stream, std::uint64_t count) {
    if (auto* file = dynamic_cast<PositionedFileBuffer*>(stream.rdbuf())) {
        return file->hasBytes(count);
    }
    // A negative result means the rest is unknown and counts as enough; a shortage then shows in
    // the read itself.
    const std::int64_t available = remainingBytes(stream);
    return available < 0 || count <= static_cast<std::uint64_t>(available);
}

}  // namespace qorv::io::ravo::binary
