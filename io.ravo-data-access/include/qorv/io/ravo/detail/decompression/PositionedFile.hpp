#pragma once

#include <cstdint>
#include <istream>
#include <streambuf>
#include <string>

namespace qorv::io::ravo::binary {

// The stream buffer of a read-only file that is read by positioned reads: seeking only moves a
// position, a read of n bytes is one pread of n bytes (nothing is read ahead), and the file's
// size is asked for when the file is opened and again only when a check needs more bytes than
// it knew of (a file that grows while it is read shows its new blocks). Not thread safe.
class PositionedFileBuffer : public std::streambuf {
  public:
    explicit PositionedFileBuffer(const std::string& path);
    PositionedFileBuffer(const PositionedFileBuffer&) = delete;
    PositionedFileBuffer& operator=(const PositionedFileBuffer&) = delete;
    ~PositionedFileBuffer() override;

    bool isOpen() const { return fd_ >= 0; }
    // Whether `count` bytes follow the position.
    bool hasBytes(std::uint64_t count);

  protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
    std::streamsize xsgetn(char* out, std::streamsize count) override;
    int_type underflow() override;

  private:
    // The logical position: the file position less the character held for underflow.
    std::int64_t position() const { return position_ - (egptr() - gptr()); }
    void refreshSize();

    int fd_ = -1;
    std::int64_t position_ = 0;
    std::int64_t size_ = 0;
    char held_ = 0;
};

// An input stream over a PositionedFileBuffer.
class PositionedFile : public std::istream {
  public:
    explicit PositionedFile(const std::string& path);
    bool is_open() const { return buffer_.isOpen(); }

  private:
    PositionedFileBuffer buffer_;
};

// Whether `count` bytes follow the stream's position; true when the stream cannot tell. Asks a
// PositionedFile without seeking.
bool hasBytes(std::istream& stream, std::uint64_t count);

}  // namespace qorv::io::ravo::binary
