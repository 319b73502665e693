#pragma once

// Multicast events: the owner holds an Event and raises it; others connect
// through its EventView and cannot raise it.
//   Delegates    one handler: a bound member function, a free function or a
//                kept callable, silent once its engine object is destroyed
//   Connections  a handler's place on an event, removed when it goes
//   Events       the owner's handler list: add, remove, raise, share
//   Views        the connect-only side that the owner hands out
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/LifeCell.h"

namespace Engine {

// --- Delegates -----------------------------------------------------------------

// A handler of an Event: a member function bound to an object, a free
// function, or a callable kept by its owner. Two delegates are equal when
// they would call the same thing: the same member function on the same
// object, the same free function, or the very same kept callable. Bound to
// an engine object, it does nothing once that object is destroyed.
template <class... Args>
class Delegate {
public:
    Delegate() = default;
    Delegate(const Delegate& other)
        : _thunk(other._thunk), _target(other._target), _kept(other._kept), _life(other._life) {
        std::memcpy(_storage, other._storage, sizeof(_storage));
        Detail::RetainCell(_life);
    }
    Delegate(Delegate&& other) noexcept
        : _thunk(other._thunk),
          _target(other._target),
          _kept(std::move(other._kept)),
          _life(std::exchange(other._life, nullptr)) {
        std::memcpy(_storage, other._storage, sizeof(_storage));
    }
    Delegate& operator=(Delegate other) noexcept {
        std::swap(_thunk, other._thunk);
        std::swap(_target, other._target);
        std::swap(_storage, other._storage);
        std::swap(_kept, other._kept);
        std::swap(_life, other._life);
        return *this;
    }
    ~Delegate() { Detail::ReleaseCell(_life); }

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

    // A kept callable that ends with an engine object: once the object is
    // destroyed it is never called, like a member delegate bound to it.
    template <class T, class F>
    static Delegate KeptFor(const T* object, F&& callable) {
        Delegate d = Kept(std::forward<F>(callable));
        d._life = object->Cell();
        Detail::RetainCell(d._life);
        return d;
    }

    void operator()(Args... args) const {
        if (!_life || _life->object) [[likely]] {
            _thunk(*this, std::forward<Args>(args)...);
        }
    }

    // Bound to an object that is destroyed now: it will never call again.
    bool IsDead() const { return _life && !_life->object; }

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
        // Engine objects tell when they are destroyed through their cell.
        if constexpr (requires {
                          { object->Cell() } -> std::convertible_to<Detail::LifeCell*>;
                      }) {
            _life = object->Cell();
            Detail::RetainCell(_life);
        }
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
    Detail::LifeCell* _life = nullptr;
};

// --- Connections ---------------------------------------------------------------

namespace Detail {
// Shared by an event and the connections made on it: null once the event is gone.
struct EventAnchor {
    void* event;
};
}  // namespace Detail

// One handler's place on an event, removed when the connection goes (or is
// disconnected). An event that goes first leaves it with nothing to do.
class [[nodiscard]] Connection {
public:
    Connection() = default;
    Connection(Connection&& other) noexcept : _disconnect(std::move(other._disconnect)) {
        other._disconnect = nullptr;
    }
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            _disconnect = std::move(other._disconnect);
            other._disconnect = nullptr;
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    void Disconnect() {
        if (_disconnect) {
            auto disconnect = std::move(_disconnect);
            _disconnect = nullptr;
            disconnect();
        }
    }
    bool IsConnected() const { return static_cast<bool>(_disconnect); }

private:
    template <class... A>
    friend class Event;
    explicit Connection(std::function<void()> disconnect) : _disconnect(std::move(disconnect)) {}

    std::function<void()> _disconnect;
};

// --- Events --------------------------------------------------------------------

// A multicast handler list. Handlers run in the order added; one added twice
// runs twice; Remove takes away the most recently added equal handler and
// ignores an absent one. The list is copy-on-write: a raise walks the list as
// it was when the raise began, so handlers added or removed meanwhile (or the
// event itself being destroyed) do not disturb it, and a raise never allocates.
//
// Add returns a connection that removes the handler when it goes; += and -=
// are the plain pair for code that removes its handler itself. Handlers bound
// to a destroyed engine object are skipped and dropped at the next change.
//
// The owner keeps its event private and alone raises, clears or shares it;
// others connect through the EventView it hands out.
template <class... Args>
class Event {
public:
    using Handler = Delegate<Args...>;

    Event() = default;
    ~Event() {
        if (_anchor) {
            _anchor->event = nullptr;
        }
        Release(_block);
    }
    // Not copyable: a copy would share the subscribers of another object.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&& other) noexcept
        : _block(std::exchange(other._block, nullptr)), _anchor(std::move(other._anchor)) {
        if (_anchor) {
            _anchor->event = this;
        }
    }
    Event& operator=(Event&& other) noexcept {
        if (this != &other) {
            Release(_block);
            _block = std::exchange(other._block, nullptr);
            if (_anchor) {
                _anchor->event = nullptr;
            }
            _anchor = std::move(other._anchor);
            if (_anchor) {
                _anchor->event = this;
            }
        }
        return *this;
    }

    // A new event that shares this one's handlers until either changes: for
    // value records whose copies speak to the same listeners.
    Event Share() const {
        Event shared;
        shared._block = _block;
        Retain(_block);
        return shared;
    }

    Connection Add(Handler handler) {
        if (!handler) {
            return {};
        }
        Writable().push_back(handler);
        if (!_anchor) {
            _anchor = std::make_shared<Detail::EventAnchor>(Detail::EventAnchor{this});
        }
        return Connection([anchor = _anchor, handler = std::move(handler)] {
            if (anchor->event) {
                static_cast<Event*>(anchor->event)->Remove(handler);
            }
        });
    }

    template <class T, class Method>
    Connection Add(T* object, Method method) {
        return Add(Handler(object, method));
    }

    void Remove(const Handler& handler) {
        if (!Contains(handler)) {
            return;
        }
        if (LastIndexOf(_block->items, handler) < 0) {
            return;
        }
        // Writable drops the handlers of destroyed objects: look again.
        auto& writable = Writable();
        if (const std::ptrdiff_t at = LastIndexOf(writable, handler); at >= 0) {
            writable.erase(writable.begin() + at);
        }
    }

    template <class T, class Method>
    void Remove(T* object, Method method) {
        Remove(Handler(object, method));
    }

    Event& operator+=(Handler handler) {
        if (handler) {
            Writable().push_back(std::move(handler));
        }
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

    static std::ptrdiff_t LastIndexOf(const std::vector<Handler>& items, const Handler& handler) {
        for (size_t i = items.size(); i-- > 0;) {
            if (items[i] == handler) {
                return static_cast<std::ptrdiff_t>(i);
            }
        }
        return -1;
    }

    // The list for changing: our own block, copied first if a raise shares
    // it, without the handlers of destroyed objects.
    std::vector<Handler>& Writable() {
        if (!_block) {
            _block = new Block();
        } else if (_block->refs > 1) {
            Block* copy = new Block();
            copy->items = _block->items;
            Release(_block);
            _block = copy;
        }
        auto& items = _block->items;
        items.erase(
            std::remove_if(items.begin(), items.end(), [](const Handler& h) { return h.IsDead(); }),
            items.end());
        return items;
    }

    Block* _block = nullptr;
    std::shared_ptr<Detail::EventAnchor> _anchor;  // made with the first connection
};

// --- Views ---------------------------------------------------------------------

// What others see of an event: they connect to it and leave it, and only
// its owner raises or clears it. A small value pointing at the event, made
// from it where the owner hands it out:
//
//     Engine::EventView<> Clicked() { return _clicked; }
//
// It lives no longer than the event; a connection made through it may.
template <class... Args>
class [[nodiscard]] EventView {
public:
    using Handler = Delegate<Args...>;

    EventView(Event<Args...>& event) : _event(&event) {}  // NOLINT: implicit, as owners hand it out

    Connection Add(Handler handler) const { return _event->Add(std::move(handler)); }
    template <class T, class Method>
    Connection Add(T* object, Method method) const {
        return _event->Add(object, method);
    }

    void Remove(const Handler& handler) const { _event->Remove(handler); }
    template <class T, class Method>
    void Remove(T* object, Method method) const {
        _event->Remove(object, method);
    }

    const EventView& operator+=(Handler handler) const {
        *_event += std::move(handler);
        return *this;
    }
    const EventView& operator-=(const Handler& handler) const {
        *_event -= handler;
        return *this;
    }

    size_t Count() const { return _event->Count(); }
    bool Empty() const { return _event->Empty(); }
    bool Contains(const Handler& handler) const { return _event->Contains(handler); }

private:
    Event<Args...>* _event;
};

}  // namespace Engine
