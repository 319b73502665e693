// Window groups show one page at a time; changes run one at a time, and one
// page may wait to open after the running change.
#include "framework/snippets/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/SceneAsset.h"
#include "engine/core/Exceptions.h"
#include "engine/objects/Scene.h"
#include "tests/framework/snippets/SnippetFixture.h"

namespace {

using Testing::Events;
using Zembrin::Tessel::UI::Window;
using Zembrin::Tessel::UI::WindowsGroupController;

class WindowTest : public Testing::SnippetFixture {
protected:
    WindowTest() {
        scene = database->Load<Engine::SceneAsset>("Pages.json")->Clone(*world(), true);
        for (const char* name : {"A", "B", "C", "A/A1", "A/A2", "P", "Q"}) {
            Window* w = Page(name);
            w->Showing() += Note(std::string(name) + " Showing");
            w->Shown() += Note(std::string(name) + " Shown");
            w->Hiding() += Note(std::string(name) + " Hiding");
            w->Hidden() += Note(std::string(name) + " Hidden");
        }
        group = Group("Group");
        group->CurrentPageChanged() += Engine::Delegate<>::Kept([this] {
            events.push_back("changed to " + (group->Current() ? group->Current()->Owner()->Name()
                                                               : std::string("none")));
        });
        group->PageOpened() += Note("PageOpened");
        group->ResetToDefault();
        Group("Side")->ResetToDefault();
        events.clear();
    }
    Window* Page(const char* path) { return scene->Find(path)->GetComponent<Window>(); }
    WindowsGroupController* Group(const char* path) {
        return scene->Find(path)->GetComponent<WindowsGroupController>();
    }

    Engine::Scene* scene = nullptr;
    WindowsGroupController* group = nullptr;
};

TEST_F(WindowTest, AResetShowsTheDefaultPageAndHidesTheOthers) {
    EXPECT_EQ(group->Current(), Page("A"));
    EXPECT_TRUE(Page("A")->IsShown());
    EXPECT_FALSE(Page("B")->IsShown());
    EXPECT_FALSE(Page("B")->Owner()->IsActive());
    EXPECT_EQ(Group("Inner")->Current(), Page("A/A1"));
    EXPECT_TRUE(Page("A/A1")->IsShown());
}

TEST_F(WindowTest, OpeningTheCurrentShownPageDoesNothing) {
    auto open = group->OpenPage(Page("A"), false);
    EXPECT_TRUE(open.IsCompleted());
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(group->IsAnimating());
    EXPECT_FALSE(Page("A")->CurrentAnimation().IsActive());
}

// The others hide together (hidden ones again), then the new page shows;
// a second change asked for meanwhile is dropped, and of the pages
// scheduled meanwhile only the last opens, at once, after PageOpened.
TEST_F(WindowTest, OnlyTheLastScheduledPageOpensAfterTheRunningChange) {
    auto open = group->OpenPage(Page("B"), false);
    EXPECT_TRUE(group->IsAnimating());
    EXPECT_EQ(group->Current(), Page("A"));
    auto dropped = group->OpenPage(Page("C"), false);
    EXPECT_TRUE(dropped.IsCompleted());
    auto first = group->SchedulePanelForOpen(Page("C"));
    auto last = group->SchedulePanelForOpen(Page("A"));
    Frames(10, 0.05f);
    EXPECT_TRUE(open.IsCompleted());
    EXPECT_EQ(events, (Events{"A Hiding", "C Hiding", "A Hidden", "C Hidden", "changed to B",
                              "B Showing", "B Shown", "PageOpened",
                              // the scheduled one, immediately
                              "B Hiding", "B Hidden", "C Hiding", "C Hidden", "changed to A",
                              "A Showing", "A Shown", "PageOpened"}));
    EXPECT_EQ(group->Current(), Page("A"));
    EXPECT_FALSE(group->IsAnimating());
}

TEST_F(WindowTest, AGroupThatIsNotExclusiveLeavesTheOtherPagesAsTheyAre) {
    WindowsGroupController* side = Group("Side");
    auto open = side->OpenPage(Page("Q"), false);
    Frames(5, 0.05f);
    EXPECT_EQ(events, (Events{"Q Showing", "Q Shown"}));
    EXPECT_TRUE(Page("P")->IsShown());
    EXPECT_TRUE(Page("Q")->IsShown());
    EXPECT_EQ(side->Current(), Page("Q"));
}

TEST_F(WindowTest, ADeepPageOpensItsWindowInTheOuterGroupToo) {
    group->OpenPage(Page("B"), true).Forget();
    EXPECT_FALSE(Page("A/A2")->IsShown());  // A, its window, is hidden
    auto open = Group("Inner")->OpenPage(Page("A/A2"), false);
    Frames(10, 0.05f);  // B's hide, then A's show
    EXPECT_EQ(group->Current(), Page("A"));
    EXPECT_TRUE(Page("A")->IsShown());
    EXPECT_TRUE(Page("A/A2")->IsShown());
    EXPECT_FALSE(Page("A/A1")->IsShown());
}

TEST_F(WindowTest, AResetOnTheDefaultPageStillResetsTheNestedGroups) {
    Group("Inner")->OpenPage(Page("A/A2"), true).Forget();
    events.clear();
    group->ResetToDefault();
    EXPECT_EQ(group->Current(), Page("A"));
    EXPECT_EQ(Group("Inner")->Current(), Page("A/A1"));
    EXPECT_TRUE(Page("A/A1")->IsShown());
    EXPECT_FALSE(Page("A/A2")->IsShown());
    EXPECT_EQ(std::count(events.begin(), events.end(), "A Showing"), 0);
}

// Without a group a window cannot open, and without a default page a group
// cannot reset: each says so once and changes nothing.
TEST_F(WindowTest, AWindowWithoutAGroupOrAGroupWithoutADefaultWarnsAndDoesNothing) {
    Window* loose = Page("Loose");
    auto immediate = loose->Open();
    auto normal = loose->Open(false);
    loose->OpenNormallySync();
    Group("Bare")->ResetToDefault();
    Frames(5, 0.05f);
    EXPECT_TRUE(immediate.IsCompleted() && !immediate.IsFaulted());
    EXPECT_TRUE(normal.IsCompleted() && !normal.IsFaulted());
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Warning), 4u);
    EXPECT_TRUE(
        log.Sink().Contains(Engine::LogLevel::Warning, "Controller is not set - unable to open"));
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Warning,
                                    "Default window is not set - unable to reset"));
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Error), 0u);
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Exception), 0u);
    EXPECT_TRUE(events.empty());
}

TEST_F(WindowTest, MarkingAPageTwiceOrOfAnotherGroupFails) {
    struct Case {
        const char* window;
        const char* message;
    };
    for (const Case& c :
         {Case{"A", "Panel is already a child"}, Case{"P", "Panels parent is not correct"}}) {
        try {
            group->MarkPageAsChild(Page(c.window));
            ADD_FAILURE() << c.window;
        } catch (const Engine::Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_STREQ(e.KindName(), "Exception");
        }
    }
    // A consistent arrangement stays as it is.
    Page("B")->TryMarkAsChild();
    Group("Inner")->TryMarkAsChild();
    EXPECT_EQ(group->Pages().size(), 3u);
    EXPECT_EQ(Page("A")->ChildControllers().size(), 1u);
}

TEST_F(WindowTest, TheCheckerReportsPagesThatAreNotMarkedAsTheirGroupsSay) {
    Engine::AssetDatabase checks(BRAMBLEWICK_TEST_DATA "/snippets/checks");
    std::vector<std::string> lines;
    for (const auto& problem : checks.CheckAll()) {
        lines.push_back(problem.ToString());
    }
    const std::string group0 = "BadPages.json: objects[0].components[0].fields.";
    EXPECT_EQ(lines, (std::vector<std::string>{
                         group0 + "_pages[1]: the page \"B\" names another group as its controller",
                         group0 + "_pages[2]: the page \"A\" is listed twice",
                         "BadPages.json: objects[1].components[0].fields.relatedWindow: the window "
                         "\"A\" does not list this group among its child groups",
                         "BadPages.json: objects[4].components[1].fields._controller: the window "
                         "is not among the pages of its group \"Group\"",
                     }));
}

}  // namespace
