#pragma once

// Lists that leave a hole (a null) where an item goes, so that taking many
// out costs as many steps, not as many times the list: closing the holes
// keeps the items' order and tells each its new place.
#include <cstddef>
#include <vector>

namespace Engine {

// Drops the nulls of `list` in one pass; `placed(item, index)` is told
// where each item that stays now stands.
template <class T, class Placed>
void CloseHoles(std::vector<T*>& list, Placed&& placed) {
    size_t kept = 0;
    for (T* item : list) {
        if (item) {
            placed(item, kept);
            list[kept++] = item;
        }
    }
    list.resize(kept);
}

}  // namespace Engine
