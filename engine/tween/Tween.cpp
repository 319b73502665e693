#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/objects/Transform.h"

namespace Engine {

using Detail::TweenCore;
using Detail::TweenKind;

namespace {

Tweener* g_manager = nullptr;
constexpr float kPi = 3.14159265358979f;

Vector3 V3(const Vector4& v) {
    return Vector3(v);
}
Vector4 V4(const Vector3& v) {
    return Vector4(v, 0.0f);
}
Quaternion Q(const Vector4& v) {
    return Quaternion(v.w, v.x, v.y, v.z);
}
Vector4 FromQ(const Quaternion& q) {
    return Vector4(q.x, q.y, q.z, q.w);
}

bool IsTransformKind(TweenKind kind) {
    return kind != TweenKind::Float && kind != TweenKind::Vector3 && kind != TweenKind::Color &&
           kind != TweenKind::Sequence && kind != TweenKind::Interval;
}

// Decays to nothing; the swings back past the start are scaled by elasticity.
float PunchCurve(float t, int vibrato, float elasticity) {
    if (t >= 1.0f) {
        return 0.0f;
    }
    float s = std::sin(2.0f * kPi * static_cast<float>(std::max(vibrato, 1)) * t);
    if (s < 0.0f) {
        s *= std::clamp(elasticity, 0.0f, 1.0f);
    }
    return s * (1.0f - t);
}

// A random unit vector turned by at most `degrees` from `from`, away from
// the side it came from.
Vector3 TurnFrom(const Vector3& from, float degrees) {
    Vector3 axis(Random::Between(-1.0f, 1.0f), Random::Between(-1.0f, 1.0f),
                 Random::Between(-1.0f, 1.0f));
    axis = glm::cross(from, axis);
    if (glm::length(axis) < 1e-4f) {
        axis = glm::cross(from, std::abs(from.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(1, 0, 0));
    }
    axis = glm::normalize(axis);
    const float angle = glm::radians(Random::Between(-degrees, degrees));
    return glm::normalize(glm::angleAxis(angle, axis) * -from);
}

void PrepareShake(TweenCore& core) {
    const Vector3 strength = V3(core.to);
    const float jumps =
        std::round(static_cast<float>(core.vibrato) * std::max(core.duration, 0.05f));
    core.shakeCount = std::clamp(static_cast<int>(jumps), 2, TweenCore::kMaxShakePoints - 1);
    Vector3 direction =
        glm::normalize(Vector3(Random::Between(-1.0f, 1.0f), Random::Between(-1.0f, 1.0f),
                               Random::Between(-1.0f, 1.0f)) +
                       Vector3(1e-3f, 0, 0));
    const float randomness = std::clamp(core.randomness, 0.0f, 180.0f);
    for (int i = 0; i < core.shakeCount - 1; ++i) {
        const float fade = core.fadeOut ? 1.0f - static_cast<float>(i) / core.shakeCount : 1.0f;
        core.shakePoints[static_cast<size_t>(i)] = direction * strength * fade;
        direction = TurnFrom(direction, randomness);
    }
    core.shakePoints[static_cast<size_t>(core.shakeCount - 1)] = Vector3(0.0f);  // home at the end
}

Vector3 ShakeOffset(const TweenCore& core, float t) {
    if (t >= 1.0f || core.shakeCount == 0) {
        return Vector3(0.0f);
    }
    // From the start through each point; the last point is the start again.
    const float x = t * static_cast<float>(core.shakeCount);
    const int i = std::min(static_cast<int>(x), core.shakeCount - 1);
    const Vector3 a = i == 0 ? Vector3(0.0f) : core.shakePoints[static_cast<size_t>(i - 1)];
    const Vector3 b = core.shakePoints[static_cast<size_t>(i)];
    return glm::mix(a, b, x - static_cast<float>(i));
}

Vector3 Snap(const Vector3& v, bool snapping) {
    return snapping ? glm::round(v) : v;
}

// Remembers where the target is when the tween begins.
void Begin(TweenCore& core) {
    core.started = true;
    Transform* t = core.transform.Get();
    switch (core.kind) {
        case TweenKind::Float:
            core.start.x = core.getFloat ? core.getFloat() : core.from.x;
            break;
        case TweenKind::Vector3:
            core.start = V4(core.getVector ? core.getVector() : V3(core.from));
            break;
        case TweenKind::Color:
            if (core.getColor) {
                const Color c = core.getColor();
                core.start = Vector4(c.r, c.g, c.b, c.a);
            }
            break;
        case TweenKind::Move:
            core.start = V4(t->Position());
            break;
        case TweenKind::LocalMove:
        case TweenKind::PunchPosition:
        case TweenKind::ShakePosition:
            core.start = V4(t->LocalPosition());
            break;
        case TweenKind::Scale:
        case TweenKind::PunchScale:
        case TweenKind::ShakeScale:
            core.start = V4(t->LocalScale());
            break;
        case TweenKind::Rotate:
            core.start = FromQ(t->Rotation());
            break;
        case TweenKind::LocalRotate:
        case TweenKind::PunchRotation:
        case TweenKind::ShakeRotation:
            core.start = FromQ(t->LocalRotation());
            break;
        case TweenKind::Sequence:
        case TweenKind::Interval:
            break;
    }
    if (core.kind == TweenKind::Rotate || core.kind == TweenKind::LocalRotate) {
        core.end = FromQ(QuaternionFromEuler(V3(core.to)));
    }
    if (core.kind == TweenKind::ShakePosition || core.kind == TweenKind::ShakeRotation ||
        core.kind == TweenKind::ShakeScale) {
        PrepareShake(core);
    }
}

// Puts the target where progress `t` (0 to 1) of this tween puts it.
void Apply(TweenCore& core, float t) {
    const float e = Evaluate(core.ease, t);
    Transform* tr = core.transform.Get();
    switch (core.kind) {
        case TweenKind::Float:
            if (core.setFloat) {
                core.setFloat(t >= 1.0f ? core.to.x : glm::mix(core.start.x, core.to.x, e));
            }
            break;
        case TweenKind::Vector3:
            if (core.setVector) {
                core.setVector(t >= 1.0f ? V3(core.to) : glm::mix(V3(core.start), V3(core.to), e));
            }
            break;
        case TweenKind::Color:
            if (core.setColor) {
                const Vector4 c = t >= 1.0f ? core.to : glm::mix(core.start, core.to, e);
                core.setColor(Color{c.x, c.y, c.z, c.w});
            }
            break;
        case TweenKind::Move:
        case TweenKind::LocalMove: {
            const bool world = core.kind == TweenKind::Move;
            Vector3 value = t >= 1.0f ? V3(core.to) : glm::mix(V3(core.start), V3(core.to), e);
            if (core.axis >= 0) {
                Vector3 now = world ? tr->Position() : tr->LocalPosition();
                now[core.axis] = value[core.axis];
                value = now;
            }
            world ? tr->SetPosition(value) : tr->SetLocalPosition(value);
            break;
        }
        case TweenKind::Scale:
            tr->SetLocalScale(t >= 1.0f ? V3(core.to) : glm::mix(V3(core.start), V3(core.to), e));
            break;
        case TweenKind::Rotate:
        case TweenKind::LocalRotate: {
            Quaternion value;
            if (core.relativeAxisOnly) {
                // Full turns: through the Euler angles, every degree of them.
                const Vector3 from = EulerFromQuaternion(Q(core.start));
                value = QuaternionFromEuler(glm::mix(from, V3(core.to), t >= 1.0f ? 1.0f : e));
            } else {
                const Quaternion end = Q(core.end);
                value = t >= 1.0f ? end : glm::slerp(Q(core.start), end, e);
            }
            core.kind == TweenKind::Rotate ? tr->SetRotation(value) : tr->SetLocalRotation(value);
            break;
        }
        case TweenKind::PunchPosition:
        case TweenKind::PunchScale:
        case TweenKind::PunchRotation: {
            const Vector3 offset = V3(core.to) * PunchCurve(e, core.vibrato, core.elasticity);
            if (core.kind == TweenKind::PunchPosition) {
                tr->SetLocalPosition(Snap(V3(core.start) + offset, core.snapping));
            } else if (core.kind == TweenKind::PunchScale) {
                tr->SetLocalScale(V3(core.start) + offset);
            } else {
                tr->SetLocalRotation(Q(core.start) * QuaternionFromEuler(offset));
            }
            if (t >= 1.0f) {  // exactly home
                core.kind == TweenKind::PunchRotation ? tr->SetLocalRotation(Q(core.start))
                : core.kind == TweenKind::PunchScale  ? tr->SetLocalScale(V3(core.start))
                                                      : tr->SetLocalPosition(V3(core.start));
            }
            break;
        }
        case TweenKind::ShakePosition:
        case TweenKind::ShakeScale:
        case TweenKind::ShakeRotation: {
            const Vector3 offset = ShakeOffset(core, e);
            if (core.kind == TweenKind::ShakePosition) {
                tr->SetLocalPosition(t >= 1.0f ? V3(core.start)
                                               : Snap(V3(core.start) + offset, core.snapping));
            } else if (core.kind == TweenKind::ShakeScale) {
                tr->SetLocalScale(t >= 1.0f ? V3(core.start) : V3(core.start) + offset);
            } else {
                tr->SetLocalRotation(t >= 1.0f ? Q(core.start)
                                               : Q(core.start) * QuaternionFromEuler(offset));
            }
            break;
        }
        case TweenKind::Sequence:
        case TweenKind::Interval:
            break;
    }
}

bool TargetGone(const TweenCore& core) {
    return (core.hasTarget && !core.target) || (IsTransformKind(core.kind) && !core.transform);
}

// Puts a tween at `time` past its delay: loops, yoyo and easing included.
void GotoTime(TweenCore& core, float time);

void GotoSequence(TweenCore& seq, float previous, float now) {
    // Callbacks whose time was crossed going forwards, in time order.
    for (auto& item : seq.items) {
        if (item.tween) {
            TweenCore& child = *item.tween;
            const float local = now - item.at;
            if (local < 0.0f && !child.started) {
                continue;
            }
            if (!child.started) {
                Begin(child);
            }
            const float full = child.FullDuration();
            GotoTime(child, std::clamp(local, 0.0f, full));
            if (child.eachFrame) {
                child.eachFrame();
            }
            if (local >= full && !child.completedOnce) {
                child.completedOnce = true;
                if (child.whenDone) {
                    child.whenDone();
                }
            }
        } else if (item.callback && previous < item.at && item.at <= now) {
            item.callback();
        }
    }
}

void GotoTime(TweenCore& core, float time) {
    if (core.kind == TweenKind::Sequence) {
        const float d = core.duration;
        const float previous = core.sequenceTime;
        float local = time;
        if (d > 0.0f && (core.loops < 0 || time < d * static_cast<float>(core.loops))) {
            const float loop = std::floor(time / d);
            local = time - loop * d;
            if (core.loopType == RepeatMode::PingPong && static_cast<int64_t>(loop) % 2 == 1) {
                local = d - local;
            } else if (local < previous) {
                // A new loop began: finish the old one's callbacks, start over.
                GotoSequence(core, previous, d);
                for (auto& item : core.items) {
                    if (item.tween) {
                        item.tween->completedOnce = false;
                    }
                }
                GotoSequence(core, -1.0f, local);
                core.sequenceTime = local;
                return;
            }
        } else {
            local = core.loopType == RepeatMode::PingPong && core.loops % 2 == 0 ? 0.0f : d;
        }
        GotoSequence(core, previous, local);
        core.sequenceTime = local;
        return;
    }
    if (core.duration <= 0.0f) {
        Apply(core, 1.0f);
        return;
    }
    const float full = core.FullDuration();
    float loop = std::floor(time / core.duration);
    float local = time - loop * core.duration;
    if (core.loops >= 0 && time >= full) {
        loop = static_cast<float>(core.loops - 1);
        local = core.duration;
    }
    float t = local / core.duration;
    if (core.loopType == RepeatMode::PingPong && static_cast<int64_t>(loop) % 2 == 1) {
        t = 1.0f - t;
    }
    Apply(core, t);
}

}  // namespace

float TweenCore::FullDuration() const {
    if (loops < 0) {
        return INFINITY;
    }
    return duration * static_cast<float>(std::max(loops, 1));
}

// --- Handles ------------------------------------------------------------------

TweenCore* Tween::Live() const {
    return _core && _core->active && _core->generation == _generation ? _core : nullptr;
}

Tween& Tween::Easing(Ease ease) {
    if (auto* c = Live()) {
        c->ease = ease;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (auto* c = Live()) {
        c->delay = std::max(seconds, 0.0f);
    }
    return *this;
}

Tween& Tween::Repeat(int32_t loops, RepeatMode type) {
    if (auto* c = Live()) {
        c->loops = loops < 0 ? -1 : std::max(loops, 1);
        c->loopType = type;
    }
    return *this;
}

Tween& Tween::WhenDone(std::function<void()> callback) {
    if (auto* c = Live()) {
        c->whenDone = std::move(callback);
    }
    return *this;
}

Tween& Tween::EachFrame(std::function<void()> callback) {
    if (auto* c = Live()) {
        c->eachFrame = std::move(callback);
    }
    return *this;
}

Tween& Tween::SetTarget(Object* target) {
    if (auto* c = Live()) {
        c->target = target;
        c->hasTarget = target != nullptr;
    }
    return *this;
}

bool Tween::IsActive() const {
    return Live() != nullptr;
}
bool Tween::IsPlaying() const {
    auto* c = Live();
    return c && c->playing;
}
void Tween::Pause() {
    if (auto* c = Live()) {
        c->playing = false;
    }
}
void Tween::Play() {
    if (auto* c = Live()) {
        c->playing = true;
    }
}
void Tween::Kill(bool complete) {
    if (auto* c = Live(); c && !c->inSequence) {
        Tweener::Require().Finish(c, complete);
    }
}
float Tween::Duration(bool includeLoops) const {
    auto* c = Live();
    if (!c) {
        return 0.0f;
    }
    return includeLoops ? c->FullDuration() : c->duration;
}

bool Tween::Awaiter::await_ready() const noexcept {
    return !(core && core->active && core->generation == generation);
}
void Tween::Awaiter::await_suspend(std::coroutine_handle<> handle) const {
    core->waiters.push_back(handle);
}

void Sequence::Add(float at, Tween tween, bool append) {
    TweenCore* seq = Live();
    TweenCore* child = tween.Live();
    if (!seq || !child || child == seq || child->inSequence) {
        return;
    }
    child->inSequence = true;
    auto& manager = Tweener::Require();
    (void)manager;
    const float start = at + child->delay;
    seq->items.push_back({at, child, nullptr});
    const float end = start + (child->loops < 0 ? child->duration : child->FullDuration());
    if (child->loops < 0) {
        child->loops = 1;  // an endless tween inside a sequence plays once
    }
    child->delay = 0.0f;
    seq->items.back().at = start;
    if (append) {
        seq->lastAppendStart = start;
        seq->lastAppendEnd = end;
    }
    seq->duration = std::max(seq->duration, end);
    std::stable_sort(seq->items.begin(), seq->items.end(),
                     [](const auto& a, const auto& b) { return a.at < b.at; });
}

Sequence& Sequence::Append(Tween tween) {
    if (auto* seq = Live()) {
        Add(seq->lastAppendEnd, tween, true);
    }
    return *this;
}
Sequence& Sequence::Insert(float at, Tween tween) {
    Add(at, tween, false);
    return *this;
}
Sequence& Sequence::Join(Tween tween) {
    if (auto* seq = Live()) {
        Add(seq->lastAppendStart, tween, false);
        auto* child = tween.Live();
        if (child) {
            seq->lastAppendEnd =
                std::max(seq->lastAppendEnd, seq->lastAppendStart + child->FullDuration());
        }
    }
    return *this;
}
Sequence& Sequence::AppendWait(float seconds) {
    if (auto* seq = Live()) {
        seq->lastAppendStart = seq->lastAppendEnd;
        seq->lastAppendEnd += std::max(seconds, 0.0f);
        seq->duration = std::max(seq->duration, seq->lastAppendEnd);
    }
    return *this;
}
Sequence& Sequence::AppendCall(std::function<void()> callback) {
    if (auto* seq = Live()) {
        return InsertCall(seq->lastAppendEnd, std::move(callback));
    }
    return *this;
}
Sequence& Sequence::InsertCall(float at, std::function<void()> callback) {
    if (auto* seq = Live()) {
        seq->items.push_back({at, nullptr, std::move(callback)});
        seq->duration = std::max(seq->duration, at);
        std::stable_sort(seq->items.begin(), seq->items.end(),
                         [](const auto& a, const auto& b) { return a.at < b.at; });
    }
    return *this;
}

// --- The manager ------------------------------------------------------------------

Tweener::Tweener() : _previous(g_manager) {
    g_manager = this;
}

Tweener::~Tweener() {
    KillAll(false);
    g_manager = _previous;
}

Tweener* Tweener::Current() noexcept {
    return g_manager;
}

Tweener& Tweener::Require() {
    if (!g_manager) {
        throw InvalidOperation("No tween manager is running");
    }
    return *g_manager;
}

TweenCore* Tweener::Acquire(TweenKind kind, float duration) {
    TweenCore* core = nullptr;
    if (_free.empty()) {
        _all.push_back(std::make_unique<TweenCore>());
        core = _all.back().get();
    } else {
        core = _free.back();
        _free.pop_back();
    }
    const uint32_t generation = core->generation;
    auto waiters = std::move(core->waiters);
    auto items = std::move(core->items);
    *core = TweenCore{};
    core->generation = generation;
    core->waiters = std::move(waiters);  // keeps its capacity
    core->waiters.clear();
    core->items = std::move(items);
    core->items.clear();
    core->kind = kind;
    core->duration = std::max(duration, 0.0f);
    core->active = true;
    _active.push_back(core);
    return core;
}

void Tweener::Finish(TweenCore* core, bool complete) {
    if (!core->active) {
        return;
    }
    if (complete) {
        if (!core->started) {
            Begin(*core);
        }
        const float end = core->loops < 0 ? core->duration : core->FullDuration();
        GotoTime(*core, end);
        if (core->kind == TweenKind::Sequence) {
            // Children and callbacks not reached yet run to their ends.
            for (auto& item : core->items) {
                if (item.tween && !item.tween->completedOnce) {
                    item.tween->completedOnce = true;
                    if (item.tween->whenDone) {
                        item.tween->whenDone();
                    }
                }
            }
        }
    }
    core->active = false;
    ++core->generation;
    for (auto& item : core->items) {
        if (item.tween) {
            item.tween->inSequence = false;
            Finish(item.tween, false);
        }
    }
    std::function<void()> whenDone = complete ? std::move(core->whenDone) : nullptr;
    core->whenDone = nullptr;
    core->eachFrame = nullptr;
    core->getFloat = nullptr;
    core->setFloat = nullptr;
    core->getVector = nullptr;
    core->setVector = nullptr;
    core->getColor = nullptr;
    core->setColor = nullptr;
    std::vector<std::coroutine_handle<>> waiters;
    waiters.swap(core->waiters);
    if (!_updating) {
        _active.erase(std::remove(_active.begin(), _active.end(), core), _active.end());
        _free.push_back(core);
    }
    if (whenDone) {
        try {
            whenDone();
        } catch (const std::exception& e) {
            Log::Exception(e);
        }
    }
    for (auto handle : waiters) {
        handle.resume();
    }
}

void Tweener::Advance(TweenCore& core, float deltaTime) {
    if (TargetGone(core)) {
        Finish(&core, false);  // quietly: its target went away
        return;
    }
    if (!core.playing) {
        return;
    }
    core.elapsed += deltaTime;
    if (core.elapsed < core.delay) {
        return;
    }
    if (!core.started) {
        Begin(core);
    }
    // Frames of 0.1 s add up to a hair under 1 s: within a microsecond is there.
    constexpr double kSlack = 1e-6;
    double time = core.elapsed - core.delay;
    const bool finished = core.loops >= 0 && time + kSlack >= core.FullDuration();
    if (finished) {
        time = core.FullDuration();
    }
    GotoTime(core, static_cast<float>(time));
    if (core.eachFrame) {
        core.eachFrame();
    }
    if (core.active && finished) {
        Finish(&core, true);
    }
}

void Tweener::Step(float deltaTime) {
    _updating = true;
    // Tweens made during this update begin next frame.
    const size_t count = _active.size();
    for (size_t i = 0; i < count; ++i) {
        TweenCore* core = _active[i];
        if (core->active && !core->inSequence) {
            try {
                Advance(*core, deltaTime);
            } catch (const std::exception& e) {
                Log::Exception(e);
                Finish(core, false);
            }
        }
    }
    _updating = false;
    // Finished ones go back to the pool.
    size_t kept = 0;
    for (TweenCore* core : _active) {
        if (core->active) {
            _active[kept++] = core;
        } else {
            _free.push_back(core);
        }
    }
    _active.resize(kept);
}

size_t Tweener::ActiveCount() const {
    return static_cast<size_t>(std::count_if(
        _active.begin(), _active.end(), [](TweenCore* c) { return c->active && !c->inSequence; }));
}

int Tweener::Kill(const Object* target, bool complete) {
    std::vector<TweenCore*> matching;
    for (TweenCore* core : _active) {
        if (core->active && !core->inSequence &&
            (core->target.Get() == target ||
             static_cast<const Object*>(core->transform.Get()) == target)) {
            matching.push_back(core);
        }
    }
    for (TweenCore* core : matching) {
        Finish(core, complete);
    }
    return static_cast<int>(matching.size());
}

int Tweener::KillAll(bool complete) {
    int killed = 0;
    while (true) {
        auto it = std::find_if(_active.begin(), _active.end(),
                               [](TweenCore* c) { return c->active && !c->inSequence; });
        if (it == _active.end()) {
            break;
        }
        Finish(*it, complete);
        ++killed;
        if (_updating) {
            break;
        }
    }
    return killed;
}

// --- Makers ------------------------------------------------------------------------

namespace Tweens {

namespace {
TweenCore* Make(TweenKind kind, Transform* target, float duration) {
    if (!target && IsTransformKind(kind)) {
        throw BadArgument("A transform tween needs a transform");
    }
    TweenCore* core = Tweener::Require().Acquire(kind, duration);
    core->transform = target;
    if (target) {
        core->target = target;
        core->hasTarget = true;
    }
    return core;
}

Tween MakeMove(TweenKind kind, Transform* target, Vector3 to, float duration, int axis) {
    TweenCore* core = Make(kind, target, duration);
    core->to = V4(to);
    core->axis = axis;
    return Tween::Wrap(core);
}

Tween MakePunch(TweenKind kind, Transform* target, Vector3 punch, float duration, int vibrato,
                float elasticity, bool snapping = false) {
    TweenCore* core = Make(kind, target, duration);
    core->snapping = snapping;
    core->to = V4(punch);
    core->vibrato = vibrato;
    core->elasticity = elasticity;
    core->ease = Ease::Linear;
    return Tween::Wrap(core);
}

Tween MakeShake(TweenKind kind, Transform* target, float duration, Vector3 strength, int vibrato,
                float randomness, bool fadeOut, bool snapping = false) {
    TweenCore* core = Make(kind, target, duration);
    core->snapping = snapping;
    core->to = V4(strength);
    core->vibrato = vibrato;
    core->randomness = randomness;
    core->fadeOut = fadeOut;
    core->ease = Ease::Linear;
    return Tween::Wrap(core);
}
}  // namespace

Tween Move(Transform* t, Vector3 to, float d) {
    return MakeMove(TweenKind::Move, t, to, d, -1);
}
Tween LocalMove(Transform* t, Vector3 to, float d) {
    return MakeMove(TweenKind::LocalMove, t, to, d, -1);
}
Tween MoveX(Transform* t, float to, float d) {
    return MakeMove(TweenKind::Move, t, Vector3(to, 0, 0), d, 0);
}
Tween MoveY(Transform* t, float to, float d) {
    return MakeMove(TweenKind::Move, t, Vector3(0, to, 0), d, 1);
}
Tween MoveZ(Transform* t, float to, float d) {
    return MakeMove(TweenKind::Move, t, Vector3(0, 0, to), d, 2);
}
Tween LocalMoveY(Transform* t, float to, float d) {
    return MakeMove(TweenKind::LocalMove, t, Vector3(0, to, 0), d, 1);
}
Tween Scale(Transform* t, Vector3 to, float d) {
    return MakeMove(TweenKind::Scale, t, to, d, -1);
}
Tween Scale(Transform* t, float to, float d) {
    return Scale(t, Vector3(to), d);
}

Tween Rotate(Transform* t, Vector3 euler, float d, TurnMode mode) {
    TweenCore* core = Make(TweenKind::Rotate, t, d);
    core->to = V4(euler);
    core->relativeAxisOnly = mode == TurnMode::FullTurns;
    return Tween::Wrap(core);
}
Tween LocalRotate(Transform* t, Vector3 euler, float d, TurnMode mode) {
    TweenCore* core = Make(TweenKind::LocalRotate, t, d);
    core->to = V4(euler);
    core->relativeAxisOnly = mode == TurnMode::FullTurns;
    return Tween::Wrap(core);
}

Tween PunchPosition(Transform* t, Vector3 punch, float d, int vibrato, float elasticity,
                    bool snapping) {
    return MakePunch(TweenKind::PunchPosition, t, punch, d, vibrato, elasticity, snapping);
}
Tween PunchRotation(Transform* t, Vector3 punch, float d, int vibrato, float elasticity) {
    return MakePunch(TweenKind::PunchRotation, t, punch, d, vibrato, elasticity);
}
Tween PunchScale(Transform* t, Vector3 punch, float d, int vibrato, float elasticity) {
    return MakePunch(TweenKind::PunchScale, t, punch, d, vibrato, elasticity);
}

Tween ShakePosition(Transform* t, float d, Vector3 strength, int vibrato, float randomness,
                    bool snapping, bool fadeOut) {
    return MakeShake(TweenKind::ShakePosition, t, d, strength, vibrato, randomness, fadeOut,
                     snapping);
}
Tween ShakePosition(Transform* t, float d, float strength, int vibrato, float randomness,
                    bool snapping, bool fadeOut) {
    return ShakePosition(t, d, Vector3(strength), vibrato, randomness, snapping, fadeOut);
}
Tween ShakeRotation(Transform* t, float d, Vector3 strength, int vibrato, float randomness,
                    bool fadeOut) {
    return MakeShake(TweenKind::ShakeRotation, t, d, strength, vibrato, randomness, fadeOut);
}
Tween ShakeScale(Transform* t, float d, Vector3 strength, int vibrato, float randomness,
                 bool fadeOut) {
    return MakeShake(TweenKind::ShakeScale, t, d, strength, vibrato, randomness, fadeOut);
}
Tween ShakeScale(Transform* t, float d, float strength, int vibrato, float randomness,
                 bool fadeOut) {
    return ShakeScale(t, d, Vector3(strength), vibrato, randomness, fadeOut);
}

Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float d) {
    TweenCore* core = Make(TweenKind::Float, nullptr, d);
    core->getFloat = std::move(getter);
    core->setFloat = std::move(setter);
    core->to.x = to;
    return Tween::Wrap(core);
}
Tween To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
         float d) {
    TweenCore* core = Make(TweenKind::Vector3, nullptr, d);
    core->getVector = std::move(getter);
    core->setVector = std::move(setter);
    core->to = V4(to);
    return Tween::Wrap(core);
}
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color to, float d) {
    TweenCore* core = Make(TweenKind::Color, nullptr, d);
    core->getColor = std::move(getter);
    core->setColor = std::move(setter);
    core->to = Vector4(to.r, to.g, to.b, to.a);
    return Tween::Wrap(core);
}

Sequence NewSequence() {
    TweenCore* core = Tweener::Require().Acquire(TweenKind::Sequence, 0.0f);
    core->ease = Ease::Linear;
    return Sequence::Wrap(core);
}

int Kill(const Object* target, bool complete) {
    return Tweener::Require().Kill(target, complete);
}

}  // namespace Tweens

}  // namespace Engine
