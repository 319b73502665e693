#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/objects/Component.h"

namespace Engine {

// A burst of small camera-facing quads thrown out from the object: each
// flies with its own velocity under gravity and shifts its colour and size
// from start to end over its life. The pool is made when the burst is
// created (and again only if its capacity is changed), so playing and
// running it allocates nothing; the simulation runs headless too, and a
// window draws the live ones in one instanced call.
class ParticleBurst : public Component {
public:
    struct Particle {
        Vector3 position{0.0f};
        Vector3 velocity{0.0f};
        float age = 0.0f;
        float life = 0.0f;  // 0: free
        bool Alive() const { return age < life; }
        // 0 at birth to 1 at its end.
        float Progress() const { return life > 0.0f ? age / life : 1.0f; }
    };

    int32_t count = 24;     // thrown out per Play
    int32_t capacity = 64;  // at most alive at once; the oldest make room
    float lifetime = 0.9f;  // seconds, each one 0.75 to 1.25 times this
    float speed = 4.5f;     // metres per second, each 0.6 to 1.2 times this
    float spread = 40.0f;   // degrees round straight up
    Vector3 gravity{0.0f, -9.0f, 0.0f};
    Vector3 offset{0.0f};  // where they start, from the object
    Color startColor{1.0f, 0.85f, 0.25f, 1.0f};
    Color endColor{1.0f, 0.45f, 0.7f, 0.0f};
    float startSize = 0.35f;
    float endSize = 0.08f;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("count", self.count);
        v.Field("capacity", self.capacity);
        v.Field("lifetime", self.lifetime);
        v.Field("speed", self.speed);
        v.Field("spread", self.spread);
        v.Field("gravity", self.gravity);
        v.Field("offset", self.offset);
        v.Field("startColor", self.startColor);
        v.Field("endColor", self.endColor);
        v.Field("startSize", self.startSize);
        v.Field("endSize", self.endSize);
    }

    // Throws out `count` particles from where the object is now.
    void Play();
    // Advances every live particle by `seconds`; the frame does it with the
    // frame's time.
    void Step(float seconds);
    bool IsPlaying() const { return _live > 0; }
    int32_t LiveCount() const { return _live; }
    const std::vector<Particle>& Pool() const { return _pool; }

    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    // Every burst that is running, for drawing.
    static const std::vector<ParticleBurst*>& All();

protected:
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnFrame() override;

private:
    void MakePool();

    std::vector<Particle> _pool;
    int32_t _live = 0;
    size_t _next = 0;  // where the next one goes when the pool is full
};

}  // namespace Engine
