#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "qorv/diag/Raise.hpp"

namespace qorv::ravodata::detail {

// The live instances of one family. A handle is the address of its instance; keeping the set of
// live ones lets every export refuse 0, foreign and stale handles (a double close, a handle of
// the other family) instead of using them as an address. Any thread.
template <class Instance>
class InstanceRegistry {
  public:
    std::uint64_t add(std::unique_ptr<Instance> instance) {
        const auto handle = reinterpret_cast<std::uint64_t>(instance.get());
        std::lock_guard<std::mutex> guard(mutex_);
        live_.emplace(handle, std::move(instance));
        return handle;
    }

    // The open instance of `handle`, or nullptr.
    Instance* find(std::uint64_t handle) {
        std::lock_guard<std::mutex> guard(mutex_);
        const auto found = live_.find(handle);
        return found == live_.end() ? nullptr : found->second.get();
    }

    // As find; std::invalid_argument "Invalid handle: not an open instance." for none.
    Instance& get(std::uint64_t handle) {
        Instance* instance = find(handle);
        if (instance == nullptr) {
            QORV_RAISE_LOCATED(std::invalid_argument("Invalid handle: not an open instance."));
        }
        return *instance;
    }

    // Removes and hands back the instance of `handle` (nullptr when none is open).
    std::unique_ptr<Instance> take(std::uint64_t handle) {
        std::lock_guard<std::mutex> guard(mutex_);
        const auto found = live_.find(handle);
        if (found == live_.end()) {
            return nullptr;
        }
        std::unique_ptr<Instance> instance = std::move(found->second);
        live_.erase(found);
        return instance;
    }

  private:
    std::mutex mutex_;
    std::unordered_map<std::uint64_t, std::unique_ptr<Instance>> live_;
};

}  // namespace qorv::ravodata::detail
