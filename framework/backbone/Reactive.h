#pragma once

#include <cmath>
#include <exception>
#include <memory>
#include <type_traits>

#include "engine/core/Event.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/objects/Object.h"

namespace Zembrin::Tessel::Backbone {

namespace Detail {

template <class T>
struct IsPointerLike : std::is_pointer<T> {};
template <class T>
struct IsPointerLike<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsPointerLike<Engine::Ref<T>> : std::true_type {};

// Whether an assignment changed the value. Floats: NaN equals NaN and +0
// equals -0. Pointer-like values: only between two present objects.
template <class T>
bool Differs(const T& previous, const T& current) {
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(previous) && std::isnan(current)) {
            return false;
        }
        return !(previous == current);
    } else if constexpr (IsPointerLike<T>::value) {
        if (!previous || !current) {
            return false;
        }
        return !(previous == current);
    } else {
        return !(previous == current);
    }
}

}  // namespace Detail

template <class TValue>
class IReadonlyReactive {
public:
    virtual ~IReadonlyReactive() = default;
    virtual Engine::EventView<TValue> ValueChanged() = 0;
    virtual Engine::EventView<TValue> ValueSet() = 0;
    virtual const TValue& Value() const = 0;
};

// An observable value: ValueSet on every assignment, ValueChanged only when
// the value differs. A throwing handler is logged as an error with its full
// text and the rest of that raise is skipped; nothing leaves an assignment.
template <class TValue>
class Reactive final : public IReadonlyReactive<TValue> {
public:
    Reactive() = default;
    explicit Reactive(TValue initial) : _value(std::move(initial)) {}
    Reactive(const Reactive& other) : _value(other._value) {}  // handlers stay behind
    Reactive& operator=(const Reactive& other) {
        SetValue(other._value);
        return *this;
    }

    const TValue& Value() const override { return _value; }
    operator const TValue&() const { return _value; }  // NOLINT: reads like the value

    void SetValue(TValue value) {
        TValue previous = std::move(_value);
        _value = std::move(value);
        Raise(_valueSet);
        if (Detail::Differs(previous, _value)) {
            Raise(_valueChanged);
        }
    }
    Reactive& operator=(TValue value) {
        SetValue(std::move(value));
        return *this;
    }

    Engine::EventView<TValue> ValueChanged() override { return _valueChanged; }
    Engine::EventView<TValue> ValueSet() override { return _valueSet; }

    // Storing keeps only the value.
    TValue& SerializedValue() { return _value; }
    const TValue& SerializedValue() const { return _value; }

private:
    void Raise(const Engine::Event<TValue>& event) {
        if (event.Empty()) {
            return;
        }
        try {
            event.Raise(_value);
        } catch (const std::exception& e) {
            Engine::Log::Error(Engine::ExceptionText(e));
        } catch (...) {
            Engine::Log::Error("A reactive value's handler threw an unknown exception");
        }
    }

    TValue _value{};
    Engine::Event<TValue> _valueChanged;
    Engine::Event<TValue> _valueSet;
};

}  // namespace Zembrin::Tessel::Backbone
