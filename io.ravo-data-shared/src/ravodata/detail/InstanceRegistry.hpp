#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "qorv/diag/Raise.hpp"

namespace qorv::ravodata::detail {

// A fresh handle value: one counter for both families, so a handle is never reused within the
// process and never names an instance of the other family.
inline std::uint64_t nextHandle() {
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The live instances of one family, by handle. Every export refuses 0, foreign and stale handles
// (a double close, a handle of the other family) instead of trusting the number.
//
// Threads: any. A call holds its instance as a shared owner for its whole length and runs under
// the instance's own lock, so calls on one handle take turns and a close that races them takes
// effect when the last of them ends. The map is split into shards by handle, so calls on
// different handles share no lock.
template <class Instance>
class InstanceRegistry {
  public:
    std::uint64_t add(std::unique_ptr<Instance> instance) {
        const std::uint64_t handle = nextHandle();
        auto held = std::make_shared<Held>(std::move(instance));
        Shard& shard = shardOf(handle);
        std::lock_guard<std::mutex> guard(shard.mutex);
        shard.live.emplace(handle, std::move(held));
        return handle;
    }

    // body(Instance&) on the open instance of `handle`, alone on that instance; its result.
    // std::invalid_argument "Invalid handle: not an open instance." when none is open.
    template <class Body>
    decltype(auto) call(std::uint64_t handle, Body&& body) {
        const std::shared_ptr<Held> held = find(handle);
        if (!held) {
            QORV_RAISE_LOCATED(std::invalid_argument("Invalid handle: not an open instance."));
        }
        std::lock_guard<std::mutex> turn(held->turn);
        return std::forward<Body>(body)(*held->instance);
    }

    // As call, but `none` instead of an error when the handle is not open.
    template <class Result, class Body>
    Result callIfOpen(std::uint64_t handle, Result none, Body&& body) {
        const std::shared_ptr<Held> held = find(handle);
        if (!held) {
            return none;
        }
        std::lock_guard<std::mutex> turn(held->turn);
        return std::forward<Body>(body)(*held->instance);
    }

    // Forgets `handle`; false when it was not open. The instance is destroyed once calls still
    // running on it have ended (here when there are none).
    bool remove(std::uint64_t handle) {
        std::shared_ptr<Held> held;
        {
            Shard& shard = shardOf(handle);
            std::lock_guard<std::mutex> guard(shard.mutex);
            const auto found = shard.live.find(handle);
            if (found == shard.live.end()) {
                return false;
            }
            held = std::move(found->second);
            shard.live.erase(found);
        }
        return true;  // `held` is released outside the shard lock
    }

  private:
    struct Held {
        explicit Held(std::unique_ptr<Instance> owned) : instance(std::move(owned)) {}
        std::mutex turn;  // one call at a time on the instance
        std::unique_ptr<Instance> instance;
    };

    struct alignas(64) Shard {
        std::mutex mutex;
        std::unordered_map<std::uint64_t, std::shared_ptr<Held>> live;
    };

    static constexpr std::size_t kShardCount = 64;

    Shard& shardOf(std::uint64_t handle) { return shards_[handle % kShardCount]; }

    std::shared_ptr<Held> find(std::uint64_t handle) {
        Shard& shard = shardOf(handle);
        std::lock_guard<std::mutex> guard(shard.mutex);
        const auto found = shard.live.find(handle);
        return found == shard.live.end() ? nullptr : found->second;
    }

    std::array<Shard, kShardCount> shards_;
};

}  // namespace qorv::ravodata::detail
