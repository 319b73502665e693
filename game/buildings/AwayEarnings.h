#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/backbone/Users.h"
#include "framework/backbone/components/SettingsComponents.h"
#include "framework/backbone/economics/Economics.h"

namespace Engine {
class FieldCheck;
}

namespace Zembrin::Bramblewick::Users::AwayEarnings {

using Tessel::Backbone::ContentTable;
using Tessel::Backbone::IContent;
using Tessel::Backbone::IState;
using Tessel::Backbone::SerializableQueue;
using Tessel::Backbone::Users::UserComponent;
using Tessel::Backbone::Users::UserComponentCreator;

// The juice the minions brought while the player was away, over how many
// whole minutes of it, waiting to be taken.
struct AwayOffer {
    uint32_t juice = 0;
    uint32_t minutes = 0;
    bool operator==(const AwayOffer&) const = default;
};

// `offer` with the minions' juice for the time from `leftAt` to `now`
// (calendar seconds) at `juicePerMinute`: whole minutes only, and the
// offer's minutes never past `maxMinutes`. A `now` before `leftAt` (the
// clock was moved back), an unknown `leftAt` (0) or no rate adds nothing.
AwayOffer CreditAway(AwayOffer offer, double leftAt, double now, float juicePerMinute,
                     uint32_t maxMinutes);

class AwayEarningsComponent;

class AwayEarningsComponentCreator final : public UserComponentCreator {
public:
    Tessel::Economics::Currency* Juice() const { return _juice; }
    uint32_t MaxAwayMinutes() const { return _maxAwayMinutes; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        UserComponentCreator::Reflect(self, v);
        v.Field("_juice", self._juice);
        v.Field("_maxAwayMinutes", self._maxAwayMinutes);
    }
    void CheckFields(Engine::FieldCheck& check) const;

protected:
    std::shared_ptr<IContent> CreateConcreteInstance() override;

private:
    Tessel::Economics::Currency* _juice = nullptr;
    uint32_t _maxAwayMinutes = 120;
};

struct AwayEarningsState final : IState<AwayEarningsComponent, ContentTable> {
    double LeftAt = 0.0;
    uint32_t OfferedJuice = 0;
    uint32_t OfferedMinutes = 0;

    void Copy(const AwayEarningsComponent& component) override;
    AwayEarningsComponent& Paste(AwayEarningsComponent& component,
                                 ContentTable* caretaker) const override;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("LeftAt", self.LeftAt);
        v.Field("OfferedJuice", self.OfferedJuice);
        v.Field("OfferedMinutes", self.OfferedMinutes);
    }
};

// When the player last left the game (paused or quit it), and what the
// minions brought since that has not been taken. The time away is counted
// once, as the island starts: the moment is forgotten then, so a later start
// never counts it again, and a start after a kill (no pause, no quit) counts
// nothing. The offer stays in the save until it is taken.
class AwayEarningsComponent final : public UserComponent<AwayEarningsComponentCreator> {
public:
    // Calendar seconds; 0 while not known.
    double LeftAt() const { return _leftAt; }
    void MarkLeft(double now) { _leftAt = now; }
    // Back in the game without a start (a pause ended): no time to count.
    void MarkBack() { _leftAt = 0.0; }

    const AwayOffer& Offer() const { return _offer; }
    // The juice a minute of every built minion building at its level.
    float JuicePerMinute() const;
    // Counts the time since the player left into the offer (nothing during
    // the tutorial), then forgets when they left. Returns the offer.
    const AwayOffer& CountTimeAway(double now);
    // Puts the offer's juice into the balance and returns what was taken;
    // nothing is on offer afterwards.
    AwayOffer TakeOffer();

    SerializableQueue<std::string> GetPayload() const override {
        return Tessel::Backbone::Users::Components::PayloadWith<AwayEarningsState>(
            *this, Saveable::GetPayload());
    }
    void SetPayload(SerializableQueue<std::string>& payload, ContentTable* caretaker) override {
        Tessel::Backbone::Users::Components::ApplyFrontRecord<AwayEarningsState>(
            *this, payload, caretaker, "the minions' earnings while away");
    }

private:
    friend struct AwayEarningsState;

    double _leftAt = 0.0;
    AwayOffer _offer;
};

}  // namespace Zembrin::Bramblewick::Users::AwayEarnings
