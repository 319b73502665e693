/*
 * Shows a list of items as cloned views and tracks which one is selected. A ListView clones its
 * template for each item from GetItems, then calls Initialize, AssignItem and AssignList on the
 * new ItemView in that order. A click runs from the view's HandleClick to the list's
 * SetSelectedItem, which switches the old and new views and raises CurrentItemChanged. A rebuild
 * counter lets a nested CreateViews take over from the one it interrupts. IItemView and IListView
 * let the two sides refer to each other without their concrete types.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/assets/Template.h"
#include "engine/core/Event.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Log.h"
#include "engine/objects/Clone.h"
#include "engine/objects/Component.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "framework/snippets/Panels.h"

namespace Zembrin::Tessel::UI {

template <class TItem>
class IListView;

template <class TItem>
class IItemView {
public:
    virtual ~IItemView() = default;
    virtual Engine::EventView<> ClickedEvent() = 0;
    virtual Engine::EventView<bool> SelectedChangedEvent() = 0;
    virtual const std::optional<TItem>& Item() const = 0;
    virtual IListView<TItem>* RelatedController() const = 0;
    virtual bool IsSelected() const = 0;
    virtual void SetSelectedState(bool state) = 0;
    virtual void AssignItem(TItem item) = 0;
    virtual void AssignList(IListView<TItem>* list) = 0;
    virtual void Initialize() = 0;
    virtual void Dispose() = 0;
};

template <class TItem>
class IListView {
public:
    virtual ~IListView() = default;
    virtual Engine::EventView<> CurrentItemChangedEvent() = 0;
    virtual void SetSelectedItem(IItemView<TItem>* view) = 0;
};

namespace Detail {
// Whether a stored item counts as assigned: present, and for engine
// objects not yet destroyed.
template <class TItem>
bool IsAssigned(const std::optional<TItem>& item) {
    if (!item) {
        return false;
    }
    // For a pointer to an engine object, a destroyed target counts as no item, so AssignItem
    // accepts a new one.
    if constexpr (std::is_pointer_v<TItem> &&
                  std::is_base_of_v<Engine::Object,
                                    std::remove_cv_t<std::remove_pointer_t<TItem>>>) {
        return !Engine::IsGone(*item);
    } else if constexpr (requires(const TItem& i) { i.Get(); }) {
        // Handle types with a Get() are tested as a bool: an empty handle counts as unassigned.
        return static_cast<bool>(*item);
    } else {
        // Plain values count as soon as they are stored, so an int item of 0 is assigned.
        return true;
    }
}
}  // namespace Detail

// One item of a list on the screen. It knows its list, shows a border when
// selected and reports clicks and selection through its events, which its
// own subclasses follow to redraw themselves.
template <class TItem, class TController>
class ItemView : public Engine::Component, public IItemView<TItem> {
public:
    Engine::EventView<> Clicked() { return _clicked; }
    Engine::EventView<bool> SelectedChanged() { return _selectedChanged; }
    Engine::EventView<> Activated() { return _activated; }
    Engine::EventView<> ViewUpdating() { return _viewUpdating; }
    Engine::EventView<> SetPatternUpdating() { return _setPatternUpdating; }
    // Changing it redraws nothing by itself; the border follows at the next ViewUpdating, for
    // instance through ForceUpdateView.
    bool ShowSelectionBorders = true;

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_border", self._border);
    }
    template <class M>
    static void Methods(M& m) {
        m.Method("HandleClick", &ItemView::HandleClick);
    }

    TController* Controller() const { return _controller.Get(); }
    bool Initialized() const { return _initialized; }
    bool Disposed() const { return _disposed; }

    Engine::EventView<> ClickedEvent() override { return _clicked; }
    Engine::EventView<bool> SelectedChangedEvent() override { return _selectedChanged; }
    const std::optional<TItem>& Item() const override { return _item; }
    IListView<TItem>* RelatedController() const override { return _controller.Get(); }
    bool IsSelected() const override { return _isSelected; }

    void Initialize() override {
        if (_initialized) {
            throw Engine::OperationCancelled("Already initialized");
        }
        _initialized = true;
        // Must be connected before AssignItem and AssignList raise ViewUpdating, or those first
        // updates would miss the border.
        _viewUpdate = ViewUpdating().Add(this, &ItemView::ViewUpdate);
    }
    void Dispose() override {
        if (_disposed) {
            throw Engine::OperationCancelled("Already disposed");
        }
        _disposed = true;
        _viewUpdate.Disconnect();
    }
    void AssignItem(TItem item) override {
        if (Detail::IsAssigned(_item)) {
            throw Engine::OperationCancelled("Item is already set");
        }
        _item = std::move(item);
        _viewUpdating.Raise();
    }
    void AssignList(IListView<TItem>* list) override {
        if (_controller) {
            throw Engine::OperationCancelled("Controller is already set");
        }
        // The interface pointer may be any list of the same item type; one that is not a
        // TController, or is null, is refused below.
        auto* controller = dynamic_cast<TController*>(list);
        if (!controller) {
            throw Engine::BadArgument("Incorrect controller type");
        }
        _controller = controller;
        _setPatternUpdating.Raise();
        _viewUpdating.Raise();
    }
    void SetSelectedState(bool state) override {
        // Asking for the state it already has throws, so Activate on a selected view is an error.
        // SetSelectedItem avoids that by returning early for the current view.
        if (_isSelected == state) {
            throw Engine::OperationCancelled("State is already correct");
        }
        _isSelected = state;
        // The flag is set first, so handlers read the new state from IsSelected. Activated follows
        // only on selecting, and the redraw comes last.
        _selectedChanged.Raise(state);
        if (state) {
            _activated.Raise();
        }
        _viewUpdating.Raise();
    }
    void Activate() { SetSelectedState(true); }
    void Inactivate() { SetSelectedState(false); }
    // The view's click, bound to its button.
    virtual void HandleClick() {
        // Selecting first means Clicked handlers already see the new selection. Clicking the
        // current view changes no selection but still raises Clicked. Without a list, the click is
        // only reported.
        if (TController* list = _controller.Get()) {
            list->SetSelectedItem(this);
        }
        _clicked.Raise();
        _viewUpdating.Raise();
    }
    void ForceUpdateView() { _viewUpdating.Raise(); }
    void ViewUpdate() {
        if (Engine::SceneObject* border = _border.Get()) {
            border->SetActive(_isSelected && ShowSelectionBorders);
        }
    }

private:
    Engine::Ref<Engine::SceneObject> _border;
    Engine::Ref<TController> _controller;
    bool _initialized = false;
    bool _disposed = false;
    bool _isSelected = false;
    std::optional<TItem> _item;
    Engine::Connection _viewUpdate;
    Engine::Event<> _clicked;
    Engine::Event<bool> _selectedChanged;
    Engine::Event<> _activated;
    Engine::Event<> _viewUpdating;
    Engine::Event<> _setPatternUpdating;
};

// Fills a container with one view per item that the subclass supplies,
// keeps at most one of them selected, and rebuilds them every time its
// panel starts showing.
template <class TItem, class TView>
class ListView : public Engine::Component, public IListView<TItem> {
public:
    Engine::EventView<> CurrentItemChanged() { return _currentItemChanged; }
    Engine::EventView<TView*> ViewCreated() { return _viewCreated; }

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("_viewTemplate", self._viewTemplate);
        v.Field("_viewsContainer", self._viewsContainer);
        v.Field("_relatedPanel", self._relatedPanel);
    }

    TView* CurrentView() const { return _currentView.Get(); }
    const std::vector<Engine::Ref<TView>>& Views() const { return _views; }
    bool Initialized() const { return _initialized; }
    bool Disposed() const { return _disposed; }
    Engine::EventView<> CurrentItemChangedEvent() override { return _currentItemChanged; }

    virtual void Initialize() {
        // The first build does not wait for the panel. Without a panel, later rebuilds come only
        // from direct calls to CreateViews or UpdateView.
        CreateViews();
        if (Panel* panel = _relatedPanel.Get()) {
            _showing = panel->Showing().Add(this, &ListView::CreateViews);
        }
        _initialized = true;
    }
    virtual void Dispose() {
        ClearViews();
        _showing.Disconnect();
        _disposed = true;
    }

    // Every view made anew, in the order of GetItems(). A rebuild begun
    // while one runs (from a handler of the views it makes) replaces it.
    void CreateViews() {
        const uint32_t rebuild = ++_rebuilds;
        ClearViews();
        const std::vector<TItem> items = GetItems();
        for (const TItem& item : items) {
            TView* view = CreateView(item, _viewsContainer.Get());
            // Example: this rebuild took 1 and a ViewCreated handler calls CreateViews, which
            // takes 2, clears the views stored so far and builds its own set. Back here 1 differs
            // from 2, so the view in hand, never stored, is discarded and the loop ends without
            // OnViewsCreated.
            if (rebuild != _rebuilds) {
                Discard(view);
                return;
            }
            _views.emplace_back(view);
        }
        OnViewsCreated();
    }

    void SetSelectedItem(IItemView<TItem>* view) override {
        // A null view fails this cast too, so this method cannot be used to clear the selection.
        auto* typed = dynamic_cast<TView*>(view);
        if (!typed) {
            throw Engine::BadArgument("Incorrect view type");
        }
        if (_currentView == typed) {
            return;
        }
        // During the old view's events CurrentView is still the old one; during the new view's
        // events it is already the new one. CurrentItemChanged comes once both are settled.
        if (TView* old = _currentView.Get()) {
            old->SetSelectedState(false);
        }
        _currentView = typed;
        typed->SetSelectedState(true);
        _currentItemChanged.Raise();
    }

    // The first view showing the item.
    TView& operator[](const TItem& item) const {
        if (TView* view = FindView(item)) {
            return *view;
        }
        throw Engine::NullReference("View for item not found!");
    }
    TView* GetFirstView() const { return _views.empty() ? nullptr : _views.front().Get(); }

    // Rebuilds and selects the view of the item selected before. When the
    // rebuild dropped that item, nothing stays selected.
    void UpdateView() {
        // Copied, because CreateViews discards the view that holds the item.
        std::optional<TItem> selected;
        if (TView* current = _currentView.Get()) {
            selected = current->Item();
        }
        CreateViews();
        if (!selected) {
            return;
        }
        // By now OnViewsCreated may have picked a view. With items A, B and C, B selected before
        // and A picked, this moves the selection back to B; if B is gone, the branch below
        // deselects A.
        if (TView* view = FindView(*selected)) {
            SetSelectedItem(view);
        } else if (TView* current = _currentView.Get()) {
            // Cleared first, so handlers of the deselection already find no current view.
            _currentView = nullptr;
            current->SetSelectedState(false);
            _currentItemChanged.Raise();
        }
    }

protected:
    void OnCreate() override {
        if (!_initialized) {
            Initialize();
        }
    }
    void OnDestroyed() override {
        if (!_disposed) {
            Dispose();
        }
    }

    virtual std::vector<TItem> GetItems() = 0;
    virtual void OnViewsCreated() {
        if (!_views.empty()) {
            SetSelectedItem(FindActivatedView());
        }
    }
    // Called by OnViewsCreated when there is at least one view, and must then return one:
    // SetSelectedItem throws on null.
    virtual TView* FindActivatedView() = 0;

    TView* CreateView(const TItem& item, Engine::Transform* container) {
        if (!_viewTemplate) {
            throw Engine::NullReference("The list has no view template");
        }
        // Without a container the copies go under the list's own transform.
        Engine::SceneObject* copy =
            Engine::Clone(_viewTemplate->Prototype(), container ? container : GetTransform());
        TView* view = copy->GetComponent<TView>();
        if (!view) {
            // The copy already exists at this point, so it is destroyed before throwing, or a
            // stray object would stay behind.
            Engine::Object::DestroyNow(copy);
            throw Engine::InvalidCast("The view template has no view of the list's kind");
        }
        // A failing handler or assignment is logged and the view still returned, so one bad item
        // does not stop the others; its view may lack its item or list.
        try {
            view->Initialize();
            view->AssignItem(item);
            view->AssignList(this);
            _viewCreated.Raise(view);
        } catch (const std::exception& e) {
            Engine::Log::Error(Engine::ExceptionText(e), this);
        }
        return view;
    }

    void ClearViews() {
        // Moved to a local first, so a handler run by the discards finds the list already empty
        // and cannot disturb this loop.
        auto views = std::move(_views);
        _views.clear();
        _currentView = nullptr;
        for (const Engine::Ref<TView>& ref : views) {
            Discard(ref.Get());
        }
    }

    // Views that are gone or have no item are skipped; of two equal items the first view wins.
    TView* FindView(const TItem& item) const {
        for (const Engine::Ref<TView>& ref : _views) {
            TView* view = ref.Get();
            if (view && view->Item() && *view->Item() == item) {
                return view;
            }
        }
        return nullptr;
    }

private:
    void Discard(TView* view) {
        if (!view) {
            return;
        }
        if (!view->Disposed()) {
            view->Dispose();
        }
        // Off at once, so it is not drawn beside the new views; the memory
        // goes at the end of the frame, as a handler of this view may be
        // what asked for the rebuild.
        view->Owner()->SetActive(false);
        Engine::Object::Destroy(view->Owner());
    }

    Engine::Ref<TView> _currentView;
    std::vector<Engine::Ref<TView>> _views;
    Engine::Template* _viewTemplate = nullptr;
    Engine::Ref<Engine::Transform> _viewsContainer;
    Engine::Ref<Panel> _relatedPanel;
    bool _initialized = false;
    bool _disposed = false;
    uint32_t _rebuilds = 0;
    Engine::Connection _showing;
    Engine::Event<> _currentItemChanged;
    Engine::Event<TView*> _viewCreated;
};

}  // namespace Zembrin::Tessel::UI
