#pragma once

#include <cstdint>

namespace Engine::Detail {

// Shared between something that can be destroyed and the weak handles to it
// (object references, event handlers bound to it); it outlives them both.
struct LifeCell {
    void* object;       // null once the object is destroyed
    uint32_t refs;      // handles that hold this cell
    bool objectExists;  // the object's memory still holds this cell
};

inline void RetainCell(LifeCell* cell) {
    if (cell) {
        ++cell->refs;
    }
}

inline void ReleaseCell(LifeCell* cell) {
    if (cell && --cell->refs == 0 && !cell->objectExists) {
        delete cell;
    }
}

}  // namespace Engine::Detail
