#pragma once

#include <memory>

#include <zstd.h>

namespace qorv::io::ravo::binary {

// One zstd decompression context, owned by one block reader and reused for every block.
class ZStdDeompressionHandler {
  public:
    ZStdDeompressionHandler();

    ZSTD_DCtx* context() const { return context_.get(); }

  private:
    struct Free {
        void operator()(ZSTD_DCtx* context) const { ZSTD_freeDCtx(context); }
    };
    std::unique_ptr<ZSTD_DCtx, Free> context_;
};

}  // namespace qorv::io::ravo::binary
