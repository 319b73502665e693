#pragma once

#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/objects/Component.h"
#include "engine/objects/Object.h"
#include "engine/reflection/SettingsCheck.h"
#include "engine/ui/Graphics.h"
#include "framework/backbone/Users.h"
#include "framework/snippets/Popups.h"
#include "framework/snippets/Tutorial.h"

namespace Zembrin::Bramblewick::Startup {

// Something the player is told in a popup when its turn comes in the
// island's queue of notices: the profile it tells of, the spawner and the
// popup's template.
class StartupNotice : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_userCarrier", self._userCarrier);
        v.Field("_popupsSpawner", self._popupsSpawner);
        v.Field("_popup", self._popup);
    }

    // Whether it has something to tell now.
    virtual bool Due() const = 0;
    // Opens its popup; null when there is none to open (the log says why).
    virtual Tessel::UI::Popup* Open() = 0;

protected:
    // The popup made from the template, hidden, for the caller to fill in
    // and show; null, with an error naming `what` it was for, without one.
    template <class TPopup>
    TPopup* MakePopup(const char* what) {
        Tessel::UI::PopupsSpawner* spawner = _popupsSpawner.Get();
        if (!spawner || !_popup) {
            Engine::Log::Error(LogContextName() + " has no popup to " + what, this);
            return nullptr;
        }
        return spawner->CreatePopup<TPopup>(*_popup);
    }
    // The fields it cannot go without, its template's popup a `TPopup`.
    template <class TPopup>
    void CheckNoticeFields(Engine::SettingsReport& report, const char* popupKind) const;

    Tessel::Backbone::Users::UserCarrier* _userCarrier = nullptr;
    Engine::Ref<Tessel::UI::PopupsSpawner> _popupsSpawner;
    Engine::Template* _popup = nullptr;
};

// The player is told one thing at a time: whenever no notice's popup is
// open, the first notice of the list that has something to tell opens its
// popup, so the list's order is the order of telling (a damaged save first).
class StartupNotices : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_notices", self._notices);
    }

    void CheckSettings(Engine::SettingsReport& report) const;
    // The notice's popup that is open, if any.
    Tessel::UI::Popup* Shown() const { return _shown.Get(); }

protected:
    // At start, before the first frame: a notice found at start is the
    // first thing the player sees.
    void OnStart() override { OpenNext(); }
    void OnFrame() override { OpenNext(); }

private:
    void OpenNext();

    std::vector<Engine::Ref<StartupNotice>> _notices;
    Engine::Ref<Tessel::UI::Popup> _shown;
};

// Tells the player that their saved game could not be read (or only in
// part), where the copy of it went, and how the game goes on.
class DamagedSavePopup : public Tessel::UI::Popup {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        Popup::Reflect(self, v);
        v.Field("_message", self._message);
        v.Field("_copyPlace", self._copyPlace);
        v.Field("_unreadableText", self._unreadableText);
        v.Field("_readInPartText", self._readInPartText);
        v.Field("_copyKeptText", self._copyKeptText);
        v.Field("_copyInPageStorageText", self._copyInPageStorageText);
        v.Field("_noCopyText", self._noCopyText);
    }

    // Fills the texts for what the start found: on a desktop the copy's
    // path goes under the message, broken at its slashes to fit.
    void Tell(const Tessel::Backbone::Users::SaveDamage& damage);

    void CheckSettings(Engine::SettingsReport& report) const;

private:
    Engine::Ref<Engine::Text> _message;
    Engine::Ref<Engine::Text> _copyPlace;
    std::string _unreadableText;         // the profile starts fresh
    std::string _readInPartText;         // some records were left out
    std::string _copyKeptText;           // on a desktop, the path follows
    std::string _copyInPageStorageText;  // in the browser
    std::string _noCopyText;             // the old file stays as it was
};

// Opens the damaged save's popup when the game starts from a save that could
// not be read whole, and holds the tutorial back until the player closes it,
// so that nothing of the tutorial stands between the player and the popup.
class DamagedSaveNotice : public StartupNotice {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        StartupNotice::Reflect(self, v);
        v.Field("_tutorialController", self._tutorialController);
    }

    void CheckSettings(Engine::SettingsReport& report) const;
    // The popup while it is open.
    DamagedSavePopup* Popup() const { return _shown.Get(); }

    bool Due() const override { return Damaged() && !_told; }
    Tessel::UI::Popup* Open() override;

protected:
    void OnCreate() override;
    void OnDestroyed() override { LetTutorialStart(); }

private:
    bool Damaged() const;
    void LetTutorialStart();

    Engine::Ref<::Tessel::Core::Snippets::Tutorial::TutorialController> _tutorialController;
    Engine::Ref<DamagedSavePopup> _shown;
    Engine::Connection _closing;
    bool _holding = false;
    bool _told = false;
};

template <class TPopup>
void StartupNotice::CheckNoticeFields(Engine::SettingsReport& report, const char* popupKind) const {
    if (!_userCarrier) {
        report.Problem("_userCarrier", "names no user carrier");
    }
    if (!_popupsSpawner) {
        report.Problem("_popupsSpawner", "names no popups' spawner");
    }
    if (!_popup || !_popup->HasPrototype() ||
        _popup->Prototype().GetComponent<TPopup>() == nullptr) {
        report.Problem("_popup",
                       std::string("names no template with ") + popupKind + " on its root");
    }
}

// A path laid out in lines that fit `width` at `fontSize`, broken after its
// slashes (a text wraps only between words, and a path has none).
std::string PathInLines(const std::string& path, float fontSize, float width);
// A path as a person reads it, in lines that fit the width of `text`.
std::string PathToFit(const std::string& path, const Engine::Text* text);
// Sets a popup's message (the texts of its keys, a paragraph each), and
// right under it, however many lines the message took, its note (hidden
// when empty; a file's place or the system's words, shown as they are).
void TellWithNote(Engine::Text* message, const std::string& messageKey,
                  const std::string& secondKey, Engine::Text* note, const std::string& noteText);

}  // namespace Zembrin::Bramblewick::Startup
