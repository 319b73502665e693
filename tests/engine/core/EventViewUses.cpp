// Compiled alone, never linked: what others may do with an event's view.
// Each use that only the owner may make, switched on by its macro, must fail
// to compile.
#include "engine/core/Event.h"

namespace EventViewUses {

struct Lamp {
    void Light(int) {}
};

class Switch {
public:
    Engine::EventView<int> Flipped() { return _flipped; }
    void Flip() { _flipped.Raise(1); }

private:
    Engine::Event<int> _flipped;
};

void Wire(Switch& owner, Lamp& lamp) {
    Engine::EventView<int> flipped = owner.Flipped();
    Engine::Connection kept = flipped.Add(&lamp, &Lamp::Light);
    flipped += {&lamp, &Lamp::Light};
    flipped -= {&lamp, &Lamp::Light};
    flipped.Remove(&lamp, &Lamp::Light);
    static_cast<void>(flipped.Count() + flipped.Empty() + flipped.Contains({&lamp, &Lamp::Light}));
#if defined(RAISE_THROUGH_THE_VIEW)
    flipped.Raise(1);
#elif defined(CALL_THROUGH_THE_VIEW)
    flipped(1);
#elif defined(CLEAR_THROUGH_THE_VIEW)
    flipped.Clear();
#endif
    owner.Flip();
}

}  // namespace EventViewUses
