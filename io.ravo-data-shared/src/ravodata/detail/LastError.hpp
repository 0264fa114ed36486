#pragma once

#include <memory>
#include <string>

namespace qorv::ravodata::detail {

// The last error text of one family of exports, kept per calling thread; a thread's text is
// created on its first store and freed when the thread ends. Neither success nor reading clears
// it. `Family` is a tag type, one per family.
template <class Family>
class LastError {
  public:
    static void store(const char* text) {
        std::unique_ptr<std::string>& slot = threadSlot();
        if (slot) {
            slot->assign(text);
        } else {
            slot = std::make_unique<std::string>(text);
        }
    }

    // The thread's text, or "<no error>"; valid until the thread's next store.
    static const std::string& get() {
        static const std::string none = "<no error>";
        const std::unique_ptr<std::string>& slot = threadSlot();
        return slot ? *slot : none;
    }

  private:
    static std::unique_ptr<std::string>& threadSlot() {
        thread_local std::unique_ptr<std::string> slot;
        return slot;
    }
};

// Copies at most length - 1 characters of `text` (stopping at a NUL inside it) and a NUL into
// buffer; nothing when length is 0 or buffer is null. Returns the text's length + 1.
std::uint32_t copyErrorText(const std::string& text, char* buffer, std::uint32_t length);

}  // namespace qorv::ravodata::detail
