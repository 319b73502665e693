#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/core/LifeCell.h"
#include "engine/core/Log.h"
#include "engine/reflection/FieldKinds.h"

namespace Engine {

class Object;

// Every engine object: scene objects, their components and assets.
class Object : public ILogContext {
public:
    Object();
    explicit Object(std::string name);
    ~Object() override;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    uint64_t SerialNumber() const { return _serialNumber; }
    // Destroyed objects read as gone through every Ref at once, even while
    // their memory is still being taken down.
    bool IsDestroyed() const { return _cell->object == nullptr; }

    std::string LogContextName() const override { return _name; }

    // Destroys a scene object or component at the end of this frame, or
    // `delaySeconds` of game time from now (counted at the ends of frames).
    static void Destroy(Object* object, float delaySeconds = 0.0f);
    // Destroys it now.
    static void DestroyNow(Object* object);

    Detail::LifeCell* Cell() const { return _cell; }

protected:
    // Called by Destroy; the default does nothing (assets are not destroyed).
    virtual void DestroySelf() {}
    void MarkDestroyed() { _cell->object = nullptr; }

private:
    std::string _name;
    uint64_t _serialNumber;
    Detail::LifeCell* _cell;
};

// A weak handle to an object: reads as empty once the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: implicit like a null pointer
    Ref(T* object) {        // NOLINT: implicit like a pointer
        if (object) {
            _cell = static_cast<const Object*>(object)->Cell();
            ++_cell->refs;
            _object = object;
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}  // NOLINT
    Ref(const Ref& other) : _cell(other._cell), _object(other._object) {
        if (_cell) {
            ++_cell->refs;
        }
    }
    Ref(Ref&& other) noexcept : _cell(other._cell), _object(other._object) {
        other._cell = nullptr;
        other._object = nullptr;
    }
    Ref& operator=(Ref other) noexcept {
        std::swap(_cell, other._cell);
        std::swap(_object, other._object);
        return *this;
    }
    ~Ref() { Release(); }

    T* Get() const { return _cell && _cell->object ? _object : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // Equal when both name the same live object, or both read as empty.
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

    // Whether this once pointed at something that is gone now.
    bool WasDestroyed() const { return _cell && !_cell->object; }

private:
    void Release() {
        Detail::ReleaseCell(_cell);
        _cell = nullptr;
        _object = nullptr;
    }

    Detail::LifeCell* _cell = nullptr;
    T* _object = nullptr;
};

// A reference is a field kind of its own: a path in files, re-pointed in copies.
template <class T>
struct FieldTraits<Ref<T>> {
    static constexpr FieldKind kind = FieldKind::ObjectRef;
    using Target = T;
};

// True when the pointer is null or the object is destroyed.
inline bool IsGone(const Object* object) {
    return !object || object->IsDestroyed();
}

}  // namespace Engine
