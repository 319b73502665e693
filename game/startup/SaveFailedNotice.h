#pragma once

#include <string>

#include "engine/assets/Template.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/Users.h"
#include "framework/snippets/Popups.h"
#include "game/startup/SaveNotice.h"

namespace Engine {
class SettingsReport;
}

namespace Zembrin::Bramblewick::Startup {

// Tells the player that their progress is not being saved, why, and that
// the game goes on trying.
class SaveFailedPopup : public Tessel::UI::Popup {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        Popup::Reflect(self, v);
        v.Field("_message", self._message);
        v.Field("_reason", self._reason);
        v.Field("_failedText", self._failedText);
    }

    // The message, and under it the reason; on a desktop the file that
    // could not be written follows, broken at its slashes to fit.
    void Tell(const Tessel::Backbone::Users::SaveWrites& writes);

    void CheckSettings(Engine::SettingsReport& report) const;

private:
    Engine::Ref<Engine::Text> _message;
    Engine::Ref<Engine::Text> _reason;
    std::string _failedText;
};

// Opens the popup when the profile's writes keep failing: once for a run of
// failed writes, and again only after one has gone through and they fail
// anew. A single failure that the next save mends is not worth a popup.
class SaveFailedNotice : public StartupNotice {
public:
    static constexpr int kFailuresBeforeTelling = 2;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        StartupNotice::Reflect(self, v);
    }

    void CheckSettings(Engine::SettingsReport& report) const;
    // The popup while it is open.
    SaveFailedPopup* Popup() const { return _shown.Get(); }

    // Opened between frames, not from inside a save (which a quit makes).
    bool Due() const override { return _due; }
    Tessel::UI::Popup* Open() override;

protected:
    void OnCreate() override;

private:
    void HandleWritesChanged();

    Engine::Ref<SaveFailedPopup> _shown;
    bool _due = false;   // to be opened when its turn comes
    bool _told = false;  // for the failures since the last write that went through
};

}  // namespace Zembrin::Bramblewick::Startup
