#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Event.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Task.h"
#include "engine/objects/Clone.h"
#include "engine/objects/Component.h"
#include "engine/objects/Transform.h"
#include "engine/reflection/SettingsCheck.h"
#include "engine/ui/Canvas.h"
#include "framework/snippets/Panels.h"

namespace Zembrin::Tessel::UI {

class PopupsSpawner;

// A panel made at run time from a template by a spawner, shown by its
// owner, and destroyed once it has closed.
class Popup : public Panel {
public:
    // The popup has finished closing; its object goes 0.1 s later.
    Engine::EventView<> Closing() { return _closing; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        Panel::Reflect(self, v);
    }
    template <class M>
    static void Methods(M& m) {
        Panel::Methods(m);
        m.Method("CloseAndDestroySync", &Popup::CloseAndDestroySync);
    }

    // Hides (calling `onDestroyed` after Hidden), asks for its object's
    // destruction 0.1 s later and raises Closing. A close asked for while
    // one runs joins it: one hide, one Closing, each callback called.
    Engine::Task<> CloseAndDestroy(Callback onDestroyed = nullptr);
    void CloseAndDestroySync();
    void SetParentSpawner(PopupsSpawner* spawner) { _parentSpawner = spawner; }
    bool IsClosing() const { return _closed != nullptr; }
    // Closing has been raised: it comes no more.
    bool HasClosed() const { return _closed && _closed->IsCompleted(); }

protected:
    Engine::Ref<PopupsSpawner> _parentSpawner;

private:
    Engine::Task<> CloseSteps(Callback onDestroyed);
    Engine::Task<> JoinClose(Callback onDestroyed);

    // Made when the first close begins, completed at its Closing.
    std::shared_ptr<Engine::CompletionSource<>> _closed;
    Engine::Event<> _closing;
};

// Makes popups from templates under its container and keeps the list of
// those that have not finished closing.
class PopupsSpawner : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_popupsContainer", self._popupsContainer);
    }

    // The popups made here that have not raised Closing, oldest first.
    const std::vector<Engine::Ref<Popup>>& Popups() const { return _popups; }
    // No object at all under the container, those waiting for their
    // delayed destruction included.
    bool IsSceneClear() const;

    // A copy of the template under the container, hidden at once; the
    // caller shows it. Throws InvalidCast when the template's root has no
    // popup of that kind.
    template <class TPopup = Popup>
    TPopup* CreatePopup(const Engine::Template& popupTemplate) {
        Engine::SceneObject* copy = Engine::Clone(popupTemplate.Prototype(), Container());
        auto* popup = copy->GetComponent<TPopup>();
        if (!popup) {
            Engine::Object::DestroyNow(copy);
            throw Engine::InvalidCast("The popup template \"" + popupTemplate.AssetPath() +
                                      "\" has no popup of the kind asked for");
        }
        Adopt(*popup);
        return popup;
    }

    // CreatePopup, then its show; ends with the popup shown (or cancelled
    // with the spawner).
    template <class TPopup = Popup>
    Engine::Task<TPopup*> CreateAndOpenPopup(const Engine::Template& popupTemplate) {
        TPopup* popup = CreatePopup<TPopup>(popupTemplate);
        const Engine::Ref<TPopup> made(popup);
        co_await popup->Show();
        co_return made.Get();
    }

    void HandlePopupClosing(Popup* popup);

private:
    Engine::Transform* Container() const;
    void Adopt(Popup& popup);

    Engine::Ref<Engine::Transform> _popupsContainer;
    std::vector<Engine::Ref<Popup>> _popups;
    // One per popup in the list, in the same order: its Closing handler.
    std::vector<Engine::Connection> _closingConnections;
};

// Opens its popup through its spawner; bound to a button's click list.
class PopupOpener : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_popup", self._popup);
        v.Field("_spawner", self._spawner);
    }
    template <class M>
    static void Methods(M& m) {
        m.Method("OpenPopup", &PopupOpener::OpenPopup);
    }

    void OpenPopup();

private:
    Engine::Task<> Open();

    Engine::Template* _popup = nullptr;
    Engine::Ref<PopupsSpawner> _spawner;
};

// Parts of the interface beside the popups' place (the HUD's buttons) that
// give way while one of a spawner's popups is open: their canvases are
// switched off, so they are neither drawn nor hit until the last popup has
// begun to close. Nothing else about them changes, so whoever else shows
// or hides them (the tutorial) keeps its say.
class GivesWayToPopups : public Engine::Component {
public:
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_popupsSpawner", self._popupsSpawner);
        v.Field("_parts", self._parts);
    }

    // A popup of the spawner is made and not yet closing.
    bool PopupIsOpen() const;
    void CheckSettings(Engine::SettingsReport& report) const;

protected:
    void OnStart() override { Apply(); }
    void OnLateFrame() override { Apply(); }
    void OnDestroyed() override;

private:
    void Apply();
    void SetPartsShown(bool shown);

    Engine::Ref<PopupsSpawner> _popupsSpawner;
    std::vector<Engine::Ref<Engine::Canvas>> _parts;
    bool _givingWay = false;
};

}  // namespace Zembrin::Tessel::UI
