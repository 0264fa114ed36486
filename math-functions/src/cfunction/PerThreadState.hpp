#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace qorv::math {

// Search state of one object, kept separately for every thread that uses the object, so that
// concurrent evaluations neither lock nor share it. Each thread's states live in a thread-local
// table keyed by an object number that is never reused; the table is freed at thread exit, and
// entries of destroyed objects are dropped when the table has grown (and at once in the thread
// that destroys the object). Copies and assignments start with fresh state.
template <class T>
class PerThreadState {
  public:
    PerThreadState() = default;
    PerThreadState(const PerThreadState&) : PerThreadState() {}
    PerThreadState& operator=(const PerThreadState&) {
        dropLocal();
        id_ = nextId();
        alive_ = std::make_shared<char>();
        return *this;
    }
    ~PerThreadState() { dropLocal(); }

    // Calls use(state) with this thread's state, created by init() on the thread's first use.
    // While the thread is being torn down (its table already gone) a fresh state serves the call.
    template <class Init, class Use>
    decltype(auto) with(const Init& init, Use&& use) const {
        if (tableGone()) {
            T scratch = init();
            return use(scratch);
        }
        Table& table = threadTable();
        auto found = table.entries.find(id_);
        if (found == table.entries.end()) {
            table.pruneIfGrown();
            found = table.entries.emplace(id_, Entry{alive_, init()}).first;
        }
        return use(found->second.state);
    }

    // Number of states of all objects of this kind held for the calling thread.
    static std::size_t LocalCount() { return tableGone() ? 0 : threadTable().entries.size(); }

  private:
    struct Entry {
        std::weak_ptr<const char> owner;
        T state;
    };

    struct Table {
        static constexpr std::size_t kFirstPrune = 16;
        std::unordered_map<std::uint64_t, Entry> entries;
        std::size_t pruneAt = kFirstPrune;

        ~Table() { tableGone() = true; }

        void pruneIfGrown() {
            if (entries.size() < pruneAt) {
                return;
            }
            for (auto it = entries.begin(); it != entries.end();) {
                it = it->second.owner.expired() ? entries.erase(it) : std::next(it);
            }
            pruneAt = std::max(kFirstPrune, 2 * entries.size());
        }
    };

    static Table& threadTable() {
        thread_local Table table;
        return table;
    }

    // Trivially destructible, so it can still be read after the table's destruction.
    static bool& tableGone() {
        thread_local bool gone = false;
        return gone;
    }

    static std::uint64_t nextId() {
        static std::atomic<std::uint64_t> counter{0};
        return counter.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    void dropLocal() {
        if (!tableGone()) {
            threadTable().entries.erase(id_);
        }
    }

    std::uint64_t id_ = nextId();
    std::shared_ptr<const char> alive_ = std::make_shared<char>();
};

}  // namespace qorv::math
