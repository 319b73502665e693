#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

// A handler of an Event: a member function bound to an object, a free
// function, or a callable kept by its owner. Two delegates are equal when
// they would call the same thing: the same member function on the same
// object, the same free function, or the very same kept callable.
template <class... Args>
class Delegate {
public:
    Delegate() = default;

    template <class T, class C>
    requires std::is_base_of_v<C, T> Delegate(T* object, void (C::*method)(Args...)) {
        Bind<C, decltype(method)>(static_cast<C*>(object), method);
    }

    template <class T, class C>
    requires std::is_base_of_v<C, T> Delegate(const T* object, void (C::*method)(Args...) const) {
        Bind<const C, decltype(method)>(static_cast<const C*>(object), method);
    }

    Delegate(void (*function)(Args...)) {  // NOLINT: implicit, like a function name
        _thunk = &FreeThunk;
        std::memcpy(_storage, &function, sizeof(function));
    }

    // A callable that the caller keeps and passes back to remove it. Copies
    // of the returned delegate are equal to it; another Kept of the same
    // lambda is not.
    template <class F>
    static Delegate Kept(F&& callable) {
        Delegate d;
        d._kept = std::make_shared<std::function<void(Args...)>>(std::forward<F>(callable));
        d._target = d._kept.get();
        d._thunk = &KeptThunk;
        return d;
    }

    void operator()(Args... args) const { _thunk(*this, std::forward<Args>(args)...); }

    explicit operator bool() const { return _thunk != nullptr; }

    bool operator==(const Delegate& other) const {
        return _thunk == other._thunk && _target == other._target &&
               std::memcmp(_storage, other._storage, sizeof(_storage)) == 0;
    }

    // The object a member delegate is bound to, or null.
    const void* Target() const { return _thunk == &KeptThunk ? nullptr : _target; }

private:
    using Thunk = void (*)(const Delegate&, Args...);

    template <class T, class Method>
    void Bind(T* object, Method method) {
        static_assert(sizeof(Method) <= sizeof(_storage), "member function pointer too large");
        _target = const_cast<void*>(static_cast<const void*>(object));
        std::memcpy(_storage, &method, sizeof(method));
        _thunk = &MemberThunk<T, Method>;
    }

    template <class T, class Method>
    static void MemberThunk(const Delegate& d, Args... args) {
        Method method;
        std::memcpy(&method, d._storage, sizeof(method));
        (static_cast<T*>(d._target)->*method)(std::forward<Args>(args)...);
    }

    static void FreeThunk(const Delegate& d, Args... args) {
        void (*function)(Args...);
        std::memcpy(&function, d._storage, sizeof(function));
        function(std::forward<Args>(args)...);
    }

    static void KeptThunk(const Delegate& d, Args... args) {
        // Held for the call: the callable may remove its own delegate.
        std::shared_ptr<std::function<void(Args...)>> keep = d._kept;
        (*keep)(std::forward<Args>(args)...);
    }

    Thunk _thunk = nullptr;
    void* _target = nullptr;
    alignas(void*) unsigned char _storage[2 * sizeof(void*)] = {};
    std::shared_ptr<std::function<void(Args...)>> _kept;
};

// A multicast handler list. Handlers run in the order added; one added twice
// runs twice; Remove takes away the most recently added equal handler and
// ignores an absent one. The list is copy-on-write: a raise walks the list as
// it was when the raise began, so handlers added or removed meanwhile (or the
// event itself being destroyed) do not disturb it, and a raise never allocates.
template <class... Args>
class Event {
public:
    using Handler = Delegate<Args...>;

    Event() = default;
    ~Event() { Release(_block); }
    Event(const Event& other) : _block(other._block) { Retain(_block); }
    Event& operator=(const Event& other) {
        Block* previous = _block;
        _block = other._block;
        Retain(_block);
        Release(previous);
        return *this;
    }
    Event(Event&& other) noexcept : _block(std::exchange(other._block, nullptr)) {}
    Event& operator=(Event&& other) noexcept {
        if (this != &other) {
            Release(_block);
            _block = std::exchange(other._block, nullptr);
        }
        return *this;
    }

    void Add(Handler handler) {
        if (!handler) {
            return;
        }
        Writable().push_back(std::move(handler));
    }

    template <class T, class Method>
    void Add(T* object, Method method) {
        Add(Handler(object, method));
    }

    void Remove(const Handler& handler) {
        if (!_block) {
            return;
        }
        auto& items = _block->items;
        for (size_t i = items.size(); i-- > 0;) {
            if (items[i] == handler) {
                auto& writable = Writable();
                writable.erase(writable.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    template <class T, class Method>
    void Remove(T* object, Method method) {
        Remove(Handler(object, method));
    }

    Event& operator+=(Handler handler) {
        Add(std::move(handler));
        return *this;
    }
    Event& operator-=(const Handler& handler) {
        Remove(handler);
        return *this;
    }

    void Clear() {
        Release(_block);
        _block = nullptr;
    }

    size_t Count() const { return _block ? _block->items.size() : 0; }
    bool Empty() const { return Count() == 0; }

    bool Contains(const Handler& handler) const {
        if (!_block) {
            return false;
        }
        for (const auto& item : _block->items) {
            if (item == handler) {
                return true;
            }
        }
        return false;
    }

    // Calls every handler in order. An exception from a handler stops the
    // raise and leaves it to the caller.
    void Raise(Args... args) const {
        Block* block = _block;
        if (!block) {
            return;
        }
        if (block->items.size() == 1) {
            // A thunk reads all it needs before it calls, so the lone handler
            // may remove itself or destroy this event without harm.
            block->items.front()(args...);
            return;
        }
        ++block->refs;
        struct Hold {
            Block* block;
            ~Hold() {
                if (--block->refs == 0) [[unlikely]] {
                    Destroy(block);
                }
            }
        } hold{block};
        const Handler* it = block->items.data();
        const Handler* end = it + block->items.size();
        for (; it != end; ++it) {
            (*it)(args...);
        }
    }

    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

private:
    struct Block {
        uint32_t refs = 1;
        std::vector<Handler> items;
    };

    static void Retain(Block* block) {
        if (block) {
            ++block->refs;
        }
    }
    static void Release(Block* block) {
        if (block && --block->refs == 0) {
            Destroy(block);
        }
    }
    [[gnu::noinline]] static void Destroy(Block* block) { delete block; }

    // The list for changing: our own block, copied first if a raise or a copy
    // of this event shares it.
    std::vector<Handler>& Writable() {
        if (!_block) {
            _block = new Block();
        } else if (_block->refs > 1) {
            Block* copy = new Block();
            copy->items = _block->items;
            Release(_block);
            _block = copy;
        }
        return _block->items;
    }

    Block* _block = nullptr;
};

}  // namespace Engine
