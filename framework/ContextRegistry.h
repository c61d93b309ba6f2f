// Objects of GL contexts shared process-wide by reference count (the brand layer's logo textures,
// the framework's scratch targets): one entry per item, found by the current context and the
// caller's own test, held until its last holder lets go. The caller makes and deletes the GL
// objects, with the context current; the list itself is behind a lock.
//
// A context's pointer may be taken again by a new context after the old one went, and a holder
// may be destroyed without releasing: an entry whose objects `alive` no longer finds in the
// current context is stale, never handed out again, and its last drop hands nothing back to
// delete (the names may by then belong to someone else's objects).
#pragma once

#include <algorithm>
#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <utility>

namespace fx {

template <class Item>
struct ContextShared {
    void* context = nullptr;
    int holders = 0;
    bool stale = false;
    Item item{};
};

template <class Item>
class ContextRegistry {
public:
    using Entry = ContextShared<Item>;

    // Whether `entry` is one of `context` that `matches(item)` accepts and whose objects
    // `alive(item)` still finds (marking it stale when they are gone).
    template <class Matches, class Alive>
    bool fits(Entry& entry, void* context, Matches matches, Alive alive) {
        std::lock_guard<std::mutex> lock(mutex_);
        return fitsLocked(entry, context, matches, alive);
    }

    // An entry that fits, with one more holder; null when there is none.
    template <class Matches, class Alive>
    Entry* share(void* context, Matches matches, Alive alive) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Entry& entry : entries_) {
            if (fitsLocked(entry, context, matches, alive)) {
                ++entry.holders;
                return &entry;
            }
        }
        return nullptr;
    }

    // `item` registered for `context` with one holder. When memory runs out it throws before
    // taking the item, so the caller can still delete the item's objects.
    Entry* add(void* context, Item&& item) {
        std::list<Entry> node(1);
        Entry& entry = node.front();
        entry.context = context;
        entry.holders = 1;
        entry.item = std::move(item);
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.splice(entries_.end(), node);
        return &entry;
    }

    // Drops `entry`'s hold and empties the pointer (null: nothing). After the last hold the entry
    // leaves the registry and its item comes back for the caller to delete, unless it was stale.
    std::optional<Item> drop(Entry*& entry) {
        Entry* held = std::exchange(entry, nullptr);
        if (!held) return std::nullopt;
        std::lock_guard<std::mutex> lock(mutex_);
        if (--held->holders > 0) return std::nullopt;
        const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return &e == held; });
        if (found == entries_.end()) return std::nullopt;
        std::optional<Item> item;
        if (!found->stale) item.emplace(std::move(found->item));
        entries_.erase(found);
        return item;
    }

    std::size_t size() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return entries_.size();
    }

private:
    template <class Matches, class Alive>
    static bool fitsLocked(Entry& entry, void* context, Matches& matches, Alive& alive) {
        if (entry.stale || entry.context != context || !matches(entry.item)) return false;
        if (!alive(entry.item)) {
            entry.stale = true;
            return false;
        }
        return true;
    }

    mutable std::mutex mutex_;
    std::list<Entry> entries_;
};

}  // namespace fx
