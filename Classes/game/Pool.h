#pragma once
// The pools of the modes (tiles, covers, bombs, obstacles, pipes): an active list and a free list of nodes
// the mode owns through the scene graph. Taking gives the first free item or a new one; giving back puts an
// item at the front of the free list, so the item given back last is the next one taken.
#include <algorithm>
#include <vector>

/// Takes the first of `free` (or `make()` when it is empty) and lists it as active; `revive` runs on an item
/// that came from the free list (show it again, reset its looks).
template <class T, class Make, class Revive>
T* takeFromPool(std::vector<T*>& free, std::vector<T*>& active, Make&& make, Revive&& revive) {
    T* item;
    if (free.empty()) {
        item = make();
    } else {
        item = free.front();
        free.erase(free.begin());
        revive(item);
    }
    active.push_back(item);
    return item;
}

/// Moves `item` from `active` to the front of `free`; false (nothing changed) when it was not active, so an
/// item is never listed twice.
template <class T>
bool giveBackToPool(std::vector<T*>& active, std::vector<T*>& free, T* item) {
    auto it = std::find(active.begin(), active.end(), item);
    if (it == active.end()) return false;
    active.erase(it);
    free.insert(free.begin(), item);
    return true;
}

/// The two lists in one object, for modes that need no public lists of their own.
template <class T>
class Pool {
public:
    /// Room for `count` items in each list, so steady play does not grow them.
    void reserve(size_t count) {
        active.reserve(count);
        free.reserve(count);
    }
    template <class Make, class Revive>
    T* take(Make&& make, Revive&& revive) {
        return takeFromPool(free, active, make, revive);
    }
    bool giveBack(T* item) { return giveBackToPool(active, free, item); }
    /// The item taken longest ago that is still active, or null ("recycle the first active").
    T* oldest() const { return active.empty() ? nullptr : active.front(); }
    /// Gives every active item back, `retire` first on each (hide it, stop its actions).
    template <class Retire>
    void giveBackAll(Retire&& retire) {
        while (!active.empty()) {
            T* item = active.back();
            retire(item);
            giveBack(item);
        }
    }

    std::vector<T*> active; // oldest first
    std::vector<T*> free;   // next to take first
};
