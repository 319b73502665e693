/*
 * Simulates bursts of particles in a fixed pool per component. Play fills slots with random
 * directions inside a cone, OnFrame passes the frame's time to Step, which ages and moves them,
 * and ColorOf and SizeOf blend by progress. Active bursts sit in one shared list that drawing
 * reads through All. The live count must change with each birth and death, since Step returns
 * early when it is 0.
 */
#include "engine/render/Particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/objects/Transform.h"

namespace Engine {

namespace {

std::vector<ParticleBurst*>& Running() {
    static std::vector<ParticleBurst*> list;
    return list;
}

Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace

const std::vector<ParticleBurst*>& ParticleBurst::All() {
    return Running();
}

void ParticleBurst::OnCreate() {
    MakePool();
}

void ParticleBurst::MakePool() {
    const size_t size = static_cast<size_t>(std::max(capacity, 1));
    // A new size discards the particles in flight, so the count and cursor restart with the pool.
    if (_pool.size() != size) {
        _pool.assign(size, Particle{});
        _live = 0;
        _next = 0;
    }
}

void ParticleBurst::OnActivate() {
    Running().push_back(this);
}

void ParticleBurst::OnDeactivate() {
    auto& list = Running();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void ParticleBurst::Play() {
    MakePool();  // only when the capacity was changed since
    const Vector3 origin = GetTransform()->ToWorld(offset);
    const float cone = std::clamp(spread, 0.0f, 180.0f) * 3.14159265f / 180.0f;
    const int32_t n = std::max(count, 0);
    for (int32_t i = 0; i < n; ++i) {
        // A free place, or else the oldest one's.
        Particle* slot = nullptr;
        for (size_t k = 0; k < _pool.size() && !slot; ++k) {
            Particle& candidate = _pool[(_next + k) % _pool.size()];
            if (!candidate.Alive()) {
                slot = &candidate;
                _next = (_next + k + 1) % _pool.size();
            }
        }
        // The search found no free slot, so the one at the cursor is reused; the decrement cancels
        // the increment below.
        if (!slot) {
            slot = &_pool[_next];
            _next = (_next + 1) % _pool.size();
            --_live;
        }
        const float around = Random::Between(0.0f, 6.2831853f);
        // The square root keeps directions from crowding the axis: at spread 40, a draw of 0.25
        // tilts 20 degrees, not 10.
        const float tilt = cone * std::sqrt(Random::Unit());
        const Vector3 direction(std::sin(tilt) * std::cos(around), std::cos(tilt),
                                std::sin(tilt) * std::sin(around));
        slot->position = origin;
        slot->velocity = direction * (speed * Random::Between(0.6f, 1.2f));
        slot->age = 0.0f;
        // The floor keeps life above age 0, so a slot counted in _live really is alive.
        slot->life = std::max(lifetime * Random::Between(0.75f, 1.25f), 0.001f);
        ++_live;
    }
}

void ParticleBurst::Step(float seconds) {
    if (_live == 0 || seconds <= 0.0f) {
        return;
    }
    for (Particle& p : _pool) {
        if (!p.Alive()) {
            continue;
        }
        p.age += seconds;
        if (!p.Alive()) {
            --_live;
            continue;
        }
        // Velocity changes first, so the move already uses this step's gravity.
        p.velocity += gravity * seconds;
        p.position += p.velocity * seconds;
    }
}

void ParticleBurst::OnFrame() {
    Step(Time::Delta());
}

Color ParticleBurst::ColorOf(const Particle& p) const {
    return Mix(startColor, endColor, p.Progress());
}

float ParticleBurst::SizeOf(const Particle& p) const {
    return startSize + (endSize - startSize) * p.Progress();
}

}  // namespace Engine
