// A list view makes one item view per item, keeps one of them selected and
// makes them all anew whenever its panel starts showing.
#include "framework/snippets/ListViews.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Exceptions.h"
#include "tests/framework/snippets/SnippetFixture.h"

namespace {

using Testing::Events;
using Zembrin::Tessel::UI::IListView;
using Zembrin::Tessel::UI::Panel;

// Breaks the circle: NumberView needs the list type as a template argument, and NumberList needs
// the view type.
class NumberList;

class NumberView : public Zembrin::Tessel::UI::ItemView<int, NumberList> {};

class NumberList : public Zembrin::Tessel::UI::ListView<int, NumberView> {
public:
    std::vector<int> items;
    size_t activated = 0;  // the index selected after a rebuild

protected:
    std::vector<int> GetItems() override { return items; }
    NumberView* FindActivatedView() override {
        // The index is checked because there may be fewer views than it asks for; an empty list
        // gives nullptr, so nothing is selected.
        return activated < Views().size() ? Views()[activated].Get() : nullptr;
    }
};

// Another kind of list, for the wrong-controller check.
class OtherList : public Zembrin::Tessel::UI::ListView<int, NumberView> {
protected:
    std::vector<int> GetItems() override { return {}; }
    NumberView* FindActivatedView() override { return nullptr; }
};

class ListViewTest : public Testing::SnippetFixture {
protected:
    ListViewTest() {
        // Registered before Make, which builds these components from List.json. The registration
        // outlasts RestartRuntime: the test that restarts calls Make again without repeating it.
        Engine::Register<NumberView, Engine::Component>("NumberView");
        Engine::Register<NumberList, Engine::Component>("NumberList");
        auto* object = Make("List.json");
        list = object->GetComponent<NumberList>();
        panel = object->GetComponent<Panel>();
        content = object->Find("Content");
        list->CurrentItemChanged() += Note("CurrentItemChanged");
        list->ViewCreated() +=
            Engine::Delegate<NumberView*>::Kept([this](NumberView* view) { Watch(view); });
    }
    // Reads the item at once, which works because ViewCreated is raised after the item is
    // assigned. The label is copied into the handlers, so events name the item and not the view's
    // position.
    void Watch(NumberView* view) {
        const std::string name = std::to_string(*view->Item());
        view->SelectedChanged() += Engine::Delegate<bool>::Kept(
            [this, name](bool on) { events.push_back(name + (on ? " selected" : " deselected")); });
        view->Activated() += Note(name + " Activated");
        view->Clicked() += Note(name + " Clicked");
    }
    NumberView* View(size_t i) { return list->Views().at(i).Get(); }
    // The items of the views under the container that are on.
    std::vector<int> Shown() {
        std::vector<int> shown;
        for (const auto& child : content->Children()) {
            // A rebuild switches the old views off and they stay children until the frame ends, so
            // they have to be filtered out here.
            if (child->IsActive()) {
                shown.push_back(*child->GetComponent<NumberView>()->Item());
            }
        }
        return shown;
    }
    bool BorderOn(size_t i) { return View(i)->Owner()->Find("Border")->IsActive(); }

    NumberList* list = nullptr;
    Panel* panel = nullptr;
    Engine::SceneObject* content = nullptr;
};

TEST_F(ListViewTest, AnEmptyListMakesNoViewsAndSelectsNothing) {
    EXPECT_TRUE(list->Views().empty());
    EXPECT_EQ(list->CurrentView(), nullptr);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(list->Initialized());
}

TEST_F(ListViewTest, ShowingThePanelRebuildsTheViewsAndSelectsTheActivatedOne) {
    list->items = {1, 2, 3};
    list->activated = 1;
    // Showing the panel is what triggers the rebuild; activated is 1, so the view of item 2 is
    // selected. Nothing was selected before, hence no deselected event.
    panel->ShowImmediately();
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list->CurrentView(), View(1));
    EXPECT_EQ(events, (Events{"2 selected", "2 Activated", "CurrentItemChanged"}));
    EXPECT_TRUE(BorderOn(1));
    EXPECT_FALSE(BorderOn(0));
    EXPECT_EQ(View(2)->Controller(), list);
}

TEST_F(ListViewTest, SelectingDeselectsTheOldViewFirstAndReclickingChangesNothing) {
    list->items = {1, 2, 3};
    list->UpdateView();
    events.clear();
    View(2)->HandleClick();
    EXPECT_EQ(events, (Events{"1 deselected", "3 selected", "3 Activated", "CurrentItemChanged",
                              "3 Clicked"}));
    events.clear();
    View(2)->HandleClick();
    // The view is already current, so the click is reported but the selection steps are not run
    // again.
    EXPECT_EQ(events, (Events{"3 Clicked"}));
    EXPECT_EQ(list->CurrentView(), View(2));
    // Without selection borders the border stays off.
    View(0)->ShowSelectionBorders = false;
    View(0)->HandleClick();
    EXPECT_TRUE(View(0)->IsSelected());
    EXPECT_FALSE(BorderOn(0));
}

// Rebuilt twice in one Showing, one after the other or one inside the
// other: the views are the items once each, and one is selected.
TEST_F(ListViewTest, AListRebuiltFromInsideItsOwnShowingEndsWithOneViewPerItem) {
    struct Case {
        const char* name;
        std::function<void(NumberList*, Panel*)> arrange;
    };
    const Case cases[] = {
        {"again after it, from another Showing handler",
         [](NumberList* list, Panel* panel) {
             // The list hooked itself to Showing while it was made, so this handler comes after it
             // and rebuilds a finished set of views.
             panel->Showing() += Engine::Delegate<>::Kept([list] { list->UpdateView(); });
         }},
        {"inside it, from a view made by it",
         [](NumberList* list, Panel*) {
             auto once = std::make_shared<bool>(true);
             list->ViewCreated() += Engine::Delegate<NumberView*>::Kept([list, once](NumberView*) {
                 // The flag is cleared before CreateViews runs. The nested call raises ViewCreated
                 // as well, and with the flag still set it would start another rebuild each time,
                 // without end.
                 if (std::exchange(*once, false)) {
                     list->CreateViews();
                 }
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a fresh runtime, without the handlers of the case before. The fixture's
        // pointers are stale from here until they are set again below.
        RestartRuntime();
        auto* object = Make("List.json");
        list = object->GetComponent<NumberList>();
        panel = object->GetComponent<Panel>();
        content = object->Find("Content");
        list->items = {4, 5, 6};
        c.arrange(list, panel);
        panel->ShowImmediately();
        EXPECT_EQ(Shown(), (std::vector<int>{4, 5, 6}));
        ASSERT_EQ(list->Views().size(), 3u);
        EXPECT_EQ(list->CurrentView(), View(0));
        int selected = 0;
        for (const auto& view : list->Views()) {
            selected += view->IsSelected() ? 1 : 0;
        }
        EXPECT_EQ(selected, 1);
        Frame();  // the old views go at the end of the frame
        // Before the frame the container may still hold replaced views, which is why the child
        // count is checked after it and Shown() could be checked earlier.
        EXPECT_EQ(content->Children().size(), 3u);
        EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Error), 0u);
    }
}

// A routine rebuild that drops the selected item leaves nothing selected;
// asking for the view of an item that is not there is still a misuse.
TEST_F(ListViewTest, ARebuildThatDropsTheSelectedItemClearsTheSelection) {
    list->items = {1, 2, 3};
    list->UpdateView();
    View(2)->HandleClick();
    events.clear();
    list->items = {1, 2};
    EXPECT_NO_THROW(list->UpdateView());
    // activated is 0, so the rebuild first selects item 1; as the item selected before, 3, has no
    // view any more, the selection is then cleared rather than left on 1.
    EXPECT_EQ(list->CurrentView(), nullptr);
    for (const auto& view : list->Views()) {
        EXPECT_FALSE(view->IsSelected());
    }
    EXPECT_EQ(std::count(events.begin(), events.end(), "CurrentItemChanged"), 2);  // 1, then none
    try {
        (*list)[3];
        ADD_FAILURE();
    } catch (const Engine::NullReference& e) {
        EXPECT_STREQ(e.what(), "View for item not found!");
    }
    // The lookup is by item, not by index: item 2 sits at index 1.
    EXPECT_EQ(&(*list)[2], View(1));
    // A kept item stays selected across a rebuild.
    View(1)->HandleClick();
    // activated still names index 0, so item 2 is current afterwards because the old selection is
    // brought back.
    list->UpdateView();
    EXPECT_EQ(*list->CurrentView()->Item(), 2);
}

TEST_F(ListViewTest, MisusesOfAViewFailWithTheirMessages) {
    list->items = {1};
    list->UpdateView();
    NumberView* view = View(0);
    auto* other = Engine::SceneObject::Create("Other")->AddComponent<OtherList>();
    struct Case {
        std::function<void()> misuse;
        const char* message;
        bool argument;  // an argument failure, else an operation refused
    };
    // UpdateView has already initialized the view, given it item and list, and selected it, so the
    // first four calls each repeat a finished step. The flag tells the kinds of failure apart:
    // true expects BadArgument, false OperationCancelled.
    const Case cases[] = {
        {[&] { view->Initialize(); }, "Already initialized", false},
        {[&] { view->AssignItem(7); }, "Item is already set", false},
        {[&] { view->AssignList(list); }, "Controller is already set", false},
        {[&] { view->SetSelectedState(true); }, "State is already correct", false},
        {[&] {
             // A fresh view has no controller yet, so the refusal is about the type of the list
             // and not about a second assignment.
             Engine::SceneObject::Create("Fresh")->AddComponent<NumberView>()->AssignList(other);
         },
         "Incorrect controller type", true},
        {[&] { list->SetSelectedItem(nullptr); }, "Incorrect view type", true},
    };
    for (const Case& c : cases) {
        try {
            c.misuse();
            ADD_FAILURE() << c.message;
        } catch (const Engine::Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(dynamic_cast<const Engine::BadArgument*>(&e) != nullptr, c.argument)
                << c.message;
            EXPECT_EQ(dynamic_cast<const Engine::OperationCancelled*>(&e) != nullptr, !c.argument)
                << c.message;
        }
    }
    // Left until after the loop, as the cases need the view in use. The first Dispose succeeds and
    // the second is refused.
    view->Dispose();
    EXPECT_THROW(view->Dispose(), Engine::OperationCancelled);
}

}  // namespace
