#include "qorv/platform/NativeCodeset.hpp"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>

#include <utf8.h>

namespace qorv::platform {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
// Marks an unpaired surrogate on the way to a code set that needs its own replacement.
constexpr char32_t kNoCharacter = 0xFFFFFFFF;

// Code points of UTF-16 text; an unpaired surrogate becomes `unpaired`.
std::u32string codePoints(const char16_t* begin, const char16_t* end, char32_t unpaired) {
    std::u32string points;
    points.reserve(static_cast<std::size_t>(end - begin));
    for (const char16_t* unit = begin; unit != end; ++unit) {
        const char32_t first = *unit;
        // The check against end comes before unit[1] is read, so a high surrogate in last place
        // causes no read past the text.
        if (first >= 0xD800 && first <= 0xDBFF && unit + 1 != end && unit[1] >= 0xDC00 &&
            unit[1] <= 0xDFFF) {
            // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the extra
            // increment then skips the low half.
            points.push_back(0x10000 + ((first - 0xD800) << 10) + (unit[1] - 0xDC00));
            ++unit;
        } else if (first >= 0xD800 && first <= 0xDFFF) {
            points.push_back(unpaired);
        } else {
            points.push_back(first);
        }
    }
    return points;
}

// Owns one iconv descriptor; copying is deleted because two destructors would close the same
// descriptor.
class Converter {
  public:
    explicit Converter(const std::string& codeset)
        : handle_(::iconv_open(codeset.c_str(), "UTF-32LE")) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        if (valid()) {
            ::iconv_close(handle_);
        }
    }
    bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts one code point; false when the code set has no character for it.
    bool append(char32_t point, std::string& out) {
        // Written lowest byte first by hand to match UTF-32LE on a host of either byte order:
        // U+20AC becomes AC 20 00 00.
        unsigned char input[4] = {
            static_cast<unsigned char>(point), static_cast<unsigned char>(point >> 8),
            static_cast<unsigned char>(point >> 16), static_cast<unsigned char>(point >> 24)};
        char output[16];
        char* in = reinterpret_cast<char*>(input);
        std::size_t inLeft = sizeof input;
        char* outPtr = output;
        std::size_t outLeft = sizeof output;
        // After a failure, the call with null arguments returns the descriptor to its initial
        // state, so the next code point starts afresh.
        if (::iconv(handle_, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            ::iconv(handle_, nullptr, nullptr, nullptr, nullptr);
            return false;
        }
        out.append(output, static_cast<std::size_t>(outPtr - output));
        return true;
    }

  private:
    iconv_t handle_;
};

}  // namespace

std::string nativeCodeset() {
    return ::nl_langinfo(CODESET);
}

bool nativeCodesetIsUtf8() {
    const std::string codeset = nativeCodeset();
    return codeset == "UTF-8" || codeset == "utf8" || codeset == "ANSI_X3.4-1968";
}

bool utf16ToCodeset(const char16_t* begin, const char16_t* end, const std::string& codeset,
                    std::string& out) {
    out.clear();
    Converter converter(codeset);
    if (!converter.valid()) {
        return false;
    }
    for (const char32_t point : codePoints(begin, end, kNoCharacter)) {
        // The marker is tested first and never reaches iconv; it goes straight to the "?" below.
        const bool representable = point != kNoCharacter && converter.append(point, out);
        if (!representable && !converter.append(U'?', out)) {
            return false;
        }
    }
    return true;
}

bool utf16ToNative(const char16_t* begin, const char16_t* end, std::string& native) {
    if (!nativeCodesetIsUtf8()) {
        return utf16ToCodeset(begin, end, nativeCodeset(), native);
    }
    native.clear();
    // utf32to8 throws on surrogate code points, so they must be replaced before it runs.
    const std::u32string points = codePoints(begin, end, kReplacementCharacter);
    utf8::utf32to8(points.begin(), points.end(), std::back_inserter(native));
    return true;
}

}  // namespace qorv::platform
