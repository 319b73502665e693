#pragma once

// The tweening library: values that move from where they are to where they
// are told over game time, on one shared clock, updated once a frame in the
// frame loop's tween phase. Tweens and sequences come from pools; a Tween
// handle goes quiet once its tween is finished and its slot reused.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Task.h"
#include "engine/objects/Object.h"
#include "engine/tween/Ease.h"

namespace Engine {

class Transform;
class Tweener;

enum class RepeatMode : int32_t { Restart = 0, PingPong = 1 };
// Fast takes the shortest way; FullTurns turns through every degree asked for.
enum class TurnMode : int32_t { Shortest = 0, FullTurns = 1 };

namespace Detail {

enum class TweenKind : uint8_t {
    Float,
    Vector3,
    Color,
    Move,
    LocalMove,
    Scale,
    Rotate,
    LocalRotate,
    PunchPosition,
    PunchRotation,
    PunchScale,
    ShakePosition,
    ShakeRotation,
    ShakeScale,
    Sequence,
    Interval
};

// A flow waiting for a tween to end, and where to say that the tween ended
// because its target went away.
struct TweenWait {
    std::coroutine_handle<> flow;
    bool* targetGone;
};

struct SequenceItem {
    float at;
    struct TweenCore* tween;  // null for a callback
    std::function<void()> callback;
};

struct TweenCore {
    uint32_t generation = 0;
    TweenKind kind = TweenKind::Float;
    bool active = false;
    bool playing = true;
    bool started = false;
    bool inSequence = false;
    bool completedOnce = false;
    float duration = 0.0f;
    float delay = 0.0f;
    double elapsed = 0.0;  // game time since it was made (its delay included)
    int32_t loops = 1;     // -1: endless
    RepeatMode loopType = RepeatMode::Restart;
    Ease ease = Ease::Unset;

    Ref<Object> target;
    bool hasTarget = false;
    Ref<Transform> transform;

    Vector4 from{0.0f};
    Vector4 to{0.0f};
    Vector4 start{0.0f};  // the target's value when the tween began
    Vector4 end{0.0f};    // the end as the tween applies it (a rotation's quaternion)
    bool relativeAxisOnly = false;
    int axis = -1;  // move along one axis only (0, 1, 2), -1 for all

    // Punch and shake.
    int vibrato = 10;
    float elasticity = 1.0f;
    float randomness = 90.0f;
    bool snapping = false;
    bool fadeOut = true;
    static constexpr int kMaxShakePoints = 64;
    std::array<Vector3, kMaxShakePoints> shakePoints{};
    int shakeCount = 0;

    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<Vector3()> getVector;
    std::function<void(Vector3)> setVector;
    std::function<Color()> getColor;
    std::function<void(Color)> setColor;
    std::function<void()> whenDone;
    std::function<void()> eachFrame;
    std::vector<TweenWait> waiters;

    // Sequences.
    std::vector<SequenceItem> items;
    float lastAppendEnd = 0.0f;
    float lastAppendStart = 0.0f;
    float sequenceTime = -1.0f;  // where callbacks were last fired up to

    float FullDuration() const;
};

}  // namespace Detail

// A handle to one tween. Every call on a finished (killed or completed)
// tween does nothing and IsActive() reads false.
class Tween {
public:
    Tween() = default;

    Tween& Easing(Ease ease);
    Tween& SetDelay(float seconds);
    // -1 loops for ever.
    Tween& Repeat(int32_t loops, RepeatMode type = RepeatMode::Restart);
    Tween& WhenDone(std::function<void()> callback);
    // Called after every update of the tween's value.
    Tween& EachFrame(std::function<void()> callback);
    // The object that Kill(target) finds it by.
    Tween& SetTarget(Object* target);

    bool IsActive() const;
    bool IsPlaying() const;
    void Pause();
    void Play();
    // Stops it; with complete, first puts the target at the end value and
    // runs the completion callbacks.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    float Duration(bool includeLoops = true) const;

    // Waits until it completes or is killed.
    // Resumes when the tween completes or is killed. A flow bound to an
    // owner wakes cancelled instead when the tween ended because its target
    // was destroyed.
    struct Awaiter : Detail::CancellableWait {
        Detail::TweenCore* core;
        uint32_t generation;
        bool targetGone = false;
        Awaiter(Detail::TweenCore* c, uint32_t g) : core(c), generation(g) {}
        bool await_ready() const noexcept;
        template <class P>
        bool await_suspend(std::coroutine_handle<P> flow) {
            if (!Enter(flow, this, &Withdraw)) {
                return false;
            }
            Wait(flow);
            return true;
        }
        void await_resume() const {
            Leave();
            if (targetGone && waiter && waiter->owned) {
                throw FlowCancelled();
            }
        }

    private:
        void Wait(std::coroutine_handle<> flow);
        static void Withdraw(void* context, std::coroutine_handle<> flow);
    };
    Awaiter operator co_await() const { return Awaiter(_core, _generation); }

    bool operator==(const Tween& other) const {
        return _core == other._core && _generation == other._generation;
    }

    // For the makers: a handle to a tween the manager just handed out.
    static Tween Wrap(Detail::TweenCore* core) { return Tween(core); }

protected:
    friend class Tweener;
    friend class Sequence;
    Tween(Detail::TweenCore* core) : _core(core), _generation(core ? core->generation : 0) {}
    Detail::TweenCore* Live() const;

    Detail::TweenCore* _core = nullptr;
    uint32_t _generation = 0;
};

// Tweens and callbacks on one timeline; its duration is its longest track.
class Sequence : public Tween {
public:
    Sequence() = default;
    static Sequence Wrap(Detail::TweenCore* core) { return Sequence(core); }
    Sequence& Append(Tween tween);
    Sequence& Insert(float at, Tween tween);
    // At the start of the last appended tween.
    Sequence& Join(Tween tween);
    Sequence& AppendWait(float seconds);
    Sequence& AppendCall(std::function<void()> callback);
    Sequence& InsertCall(float at, std::function<void()> callback);

private:
    friend class Tweener;
    using Tween::Tween;
    void Add(float at, Tween tween, bool append);
};

// Runs every tween in the frame loop's tween phase. While it lives it is the
// current manager.
class Tweener final {
public:
    Tweener();
    ~Tweener();
    Tweener(const Tweener&) = delete;
    Tweener& operator=(const Tweener&) = delete;

    static Tweener& Require();
    static Tweener* Current() noexcept;

    // Advances every playing tween by `deltaTime` seconds.
    void Step(float deltaTime);

    size_t ActiveCount() const;
    // Kills every tween of the target; returns how many.
    int Kill(const Object* target, bool complete = false);
    int KillAll(bool complete = false);

    Detail::TweenCore* Acquire(Detail::TweenKind kind, float duration);
    void Finish(Detail::TweenCore* core, bool complete, bool targetGone = false);

private:
    void Advance(Detail::TweenCore& core, float deltaTime);

    std::vector<std::unique_ptr<Detail::TweenCore>> _all;
    std::vector<Detail::TweenCore*> _free;
    std::vector<Detail::TweenCore*> _active;
    std::vector<Detail::TweenCore*> _killing;
    bool _updating = false;
    Tweener* _previous = nullptr;
};

// The tweens the game makes. Transform tweens take their start from the
// target when they begin (after any delay) and end exactly at their end.
namespace Tweens {

Tween Move(Transform* target, Vector3 to, float duration);
Tween LocalMove(Transform* target, Vector3 to, float duration);
Tween MoveX(Transform* target, float to, float duration);
Tween MoveY(Transform* target, float to, float duration);
Tween MoveZ(Transform* target, float to, float duration);
Tween LocalMoveY(Transform* target, float to, float duration);
Tween Scale(Transform* target, Vector3 to, float duration);
Tween Scale(Transform* target, float to, float duration);
Tween Rotate(Transform* target, Vector3 eulerDegrees, float duration,
             TurnMode mode = TurnMode::Shortest);
Tween LocalRotate(Transform* target, Vector3 eulerDegrees, float duration,
                  TurnMode mode = TurnMode::Shortest);

// Swings from the start towards start + punch and back, oscillating about
// the start with a decaying amplitude, and ends exactly at the start.
Tween PunchPosition(Transform* target, Vector3 punch, float duration, int vibrato = 10,
                    float elasticity = 1.0f, bool snapping = false);
Tween PunchRotation(Transform* target, Vector3 punchDegrees, float duration, int vibrato = 10,
                    float elasticity = 1.0f);
Tween PunchScale(Transform* target, Vector3 punch, float duration, int vibrato = 10,
                 float elasticity = 1.0f);

// Jumps between random offsets within strength around the start, and ends
// exactly at the start.
Tween ShakePosition(Transform* target, float duration, Vector3 strength, int vibrato = 10,
                    float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
Tween ShakePosition(Transform* target, float duration, float strength, int vibrato = 10,
                    float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
Tween ShakeRotation(Transform* target, float duration, Vector3 strength, int vibrato = 10,
                    float randomness = 90.0f, bool fadeOut = true);
Tween ShakeScale(Transform* target, float duration, Vector3 strength, int vibrato = 10,
                 float randomness = 90.0f, bool fadeOut = true);
Tween ShakeScale(Transform* target, float duration, float strength, int vibrato = 10,
                 float randomness = 90.0f, bool fadeOut = true);

// Any value through a getter and a setter (fades of texts and groups).
Tween To(std::function<float()> getter, std::function<void(float)> setter, float to,
         float duration);
Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
         float duration);
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color to,
         float duration);

Sequence NewSequence();

int Kill(const Object* target, bool complete = false);

}  // namespace Tweens

}  // namespace Engine
