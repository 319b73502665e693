#pragma once

// Bindings: calls that a scene or template file attaches to a component's
// event, each naming a target object by path, a component type on it, one
// of the methods that type lists (Methods.h) and the argument. The loader
// resolves them when the file loads; copies re-point their targets like
// object references; a copy placed in a scene connects them to its event.
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/reflection/FieldKinds.h"
#include "engine/reflection/Methods.h"
#include "engine/reflection/TypeRegistry.h"

namespace Engine {

// One bound call.
struct MethodCall {
    Ref<Component> target;
    std::shared_ptr<const BindableMethod<Component>> method;
    MethodArgument argument;

    bool IsResolved() const {
        return target && method && KindOfArgument(argument) == method->argument;
    }
    void Invoke() const {
        if (IsResolved()) {
            method->call(*target, argument);
        }
    }
};

// The calls a file binds to the event that the holder hands out through
// `Holder::*event`, a field of the holder listed under the event's name. They
// connect through the event's view: the holder alone raises it.
//
//     EventView<> Clicked() { return _clicked; }
//     EventBindings<Button> clickedCalls{&Button::Clicked};
//     ... v.Field("Clicked", self.clickedCalls);
template <class Holder, class... Args>
class EventBindings {
public:
    using Accessor = EventView<Args...> (Holder::*)();
    explicit EventBindings(Accessor event) : _event(event) {}

    std::vector<MethodCall> calls;

    // One handler per resolved call on the holder's event. Each ends with its
    // target; the connections, kept by the holder, end with the holder.
    void Connect(Holder& holder, std::vector<Connection>& connections) const {
        for (const MethodCall& call : calls) {
            if (call.IsResolved()) {
                auto handler = Delegate<Args...>::KeptFor(call.target.Get(),
                                                          [call](Args...) { call.Invoke(); });
                connections.push_back((holder.*_event)().Add(std::move(handler)));
            }
        }
    }

    template <class V>
    void VisitTargets(V& visitor) {
        for (MethodCall& call : calls) {
            visitor.Visit(call.target);
        }
    }

private:
    Accessor _event;
};

template <class Holder, class... Args>
struct FieldTraits<EventBindings<Holder, Args...>> {
    static constexpr FieldKind kind = FieldKind::Binding;
};

// How each registered component type connects the bindings among its own
// fields when a copy of it is placed.
using ConnectFunctions =
    TypeFunctions<Component, void (*)(Component& component, std::vector<Connection>& out)>;

// Visits a component's own fields and connects each binding field.
template <class T>
class BindingConnector {
public:
    BindingConnector(T& holder, std::vector<Connection>& out) : _holder(holder), _out(out) {}

    template <class F>
    void Field(const char*, F& value, const char* = nullptr) {
        if constexpr (KindOf<F> == FieldKind::Binding) {
            value.Connect(_holder, _out);
        }
    }

private:
    T& _holder;
    std::vector<Connection>& _out;
};

}  // namespace Engine
