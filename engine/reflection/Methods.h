#pragma once

// The methods of a type that asset files may bind to events. A type lists
// them once, beside its fields; a method takes no argument or one flag,
// whole number, number or text, which the file gives:
//
//     template <class M>
//     static void Methods(M& m) {
//         m.Method("Open", &Popup::Open);
//         m.Method("SetTitle", &Popup::SetTitle);  // void SetTitle(const std::string&)
//     }
//
// Register<T>() keeps the list in the type's registry entry.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace Engine {

// In the order of MethodArgument's alternatives.
enum class ArgumentKind { None, Flag, Integer, Number, Text };

using MethodArgument = std::variant<std::monostate, bool, int32_t, float, std::string>;

inline ArgumentKind KindOfArgument(const MethodArgument& argument) {
    return static_cast<ArgumentKind>(argument.index());
}

// "no argument", "a flag", ... for messages.
inline const char* ArgumentKindName(ArgumentKind kind) {
    switch (kind) {
        case ArgumentKind::None:
            return "no argument";
        case ArgumentKind::Flag:
            return "a flag";
        case ArgumentKind::Integer:
            return "a whole number";
        case ArgumentKind::Number:
            return "a number";
        case ArgumentKind::Text:
            return "a text";
    }
    return "?";
}

template <class Base>
struct BindableMethod {
    std::string name;
    ArgumentKind argument = ArgumentKind::None;
    // Calls it on an object of the listing type with an argument of its kind.
    std::function<void(Base& object, const MethodArgument& argument)> call;
};

// Shared by the registry and every binding made to it, so that a binding
// stays whole even if its type registers again.
template <class Base>
using MethodList = std::vector<std::shared_ptr<const BindableMethod<Base>>>;

template <class Base>
std::shared_ptr<const BindableMethod<Base>> FindMethod(const MethodList<Base>& methods,
                                                       std::string_view name) {
    for (const auto& method : methods) {
        if (method->name == name) {
            return method;
        }
    }
    return nullptr;
}

namespace Detail {
template <class A>
constexpr ArgumentKind ArgumentKindFor() {
    using U = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<U, bool>) {
        return ArgumentKind::Flag;
    } else if constexpr (std::is_same_v<U, int32_t>) {
        return ArgumentKind::Integer;
    } else if constexpr (std::is_same_v<U, float>) {
        return ArgumentKind::Number;
    } else if constexpr (std::is_same_v<U, std::string>) {
        return ArgumentKind::Text;
    } else {
        static_assert(std::is_same_v<U, bool>,
                      "a bound method takes no argument or one bool, int32_t, float or string");
        return ArgumentKind::None;
    }
}
}  // namespace Detail

// Gathers what T::Methods lists, for objects of type T handled as Base.
template <class T, class Base>
class MethodLister {
public:
    template <class R, class C>
    void Method(const char* name, R (C::*method)()) {
        static_assert(std::is_base_of_v<C, T>, "a listed method belongs to the type");
        Add(name, ArgumentKind::None,
            [method](Base& object, const MethodArgument&) { (static_cast<T&>(object).*method)(); });
    }

    template <class R, class C, class A>
    void Method(const char* name, R (C::*method)(A)) {
        static_assert(std::is_base_of_v<C, T>, "a listed method belongs to the type");
        constexpr ArgumentKind kind = Detail::ArgumentKindFor<A>();
        Add(name, kind, [method](Base& object, const MethodArgument& argument) {
            (static_cast<T&>(object).*method)(std::get<static_cast<size_t>(kind)>(argument));
        });
    }

    MethodList<Base> Take() { return std::move(_methods); }

private:
    void Add(const char* name, ArgumentKind argument,
             std::function<void(Base&, const MethodArgument&)> call) {
        auto method = std::make_shared<BindableMethod<Base>>();
        method->name = name;
        method->argument = argument;
        method->call = std::move(call);
        _methods.push_back(std::move(method));
    }

    MethodList<Base> _methods;
};

template <class T, class M>
concept ListsMethods = requires(M& m) {
    T::Methods(m);
};

// The methods T lists, or none.
template <class T, class Base>
MethodList<Base> ListMethods() {
    MethodLister<T, Base> lister;
    if constexpr (ListsMethods<T, MethodLister<T, Base>>) {
        T::Methods(lister);
    }
    return lister.Take();
}

}  // namespace Engine
