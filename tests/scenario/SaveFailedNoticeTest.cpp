// Saves that keep failing on the island: the player is told once for each
// run of failed writes, with why and which file, and not at every frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/objects/Scene.h"
#include "engine/objects/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Paths.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/PointerRouter.h"
#include "framework/backbone/Users.h"
#include "framework/snippets/Popups.h"
#include "game/startup/SaveFailedNotice.h"
#include "tests/support/GameFixture.h"

namespace {

using Zembrin::Bramblewick::Startup::SaveFailedNotice;
using Zembrin::Bramblewick::Startup::SaveFailedPopup;
using Zembrin::Tessel::Backbone::Users::UserCarrier;

class SaveFailedNoticeTest : public Testing::GameFixture {
protected:
    SaveFailedNoticeTest() { tutorialDone = true; }
    ~SaveFailedNoticeTest() override { Engine::Application::SetSaveFailure(std::nullopt); }

    // A save now (as a finished tutorial step asks for one), then the frames
    // in which a popup would fade in.
    void SaveAndPlay() {
        assets->Load<UserCarrier>("profile/UserCarrier.json")->RequestSave();
        Frames(30);
    }
    SaveFailedNotice& Notice() {
        return *world()
                    ->DefaultScene()
                    ->Find("Save Failed Notice")
                    ->GetComponent<SaveFailedNotice>();
    }
    size_t OpenPopups() {
        return world()
            ->DefaultScene()
            ->Find("Popups")
            ->GetComponent<Zembrin::Tessel::UI::PopupsSpawner>()
            ->Popups()
            .size();
    }
    std::string Shown(SaveFailedPopup& popup, const char* path) {
        return popup.Owner()->Find(path)->GetComponent<Engine::Text>()->GetText();
    }
    void Press(SaveFailedPopup& popup, const char* button) {
        const Engine::Vector2 at =
            popup.Owner()->Find(button)->GetComponent<Engine::UiRect>()->ScreenRect().Center();
        Engine::PointerRouter::Press(at);
        Engine::PointerRouter::Release(at);
        Frames(30);
    }
};

TEST_F(SaveFailedNoticeTest, WritesThatKeepFailingAreToldOnceForEachRunOfFailures) {
    Boot();
    ASSERT_TRUE(RunUntil({"Main", "Profile"}, 200));
    const std::string temporary = (folder / "main.save.tmp").string();
    std::filesystem::create_directories(temporary);

    SaveAndPlay();  // one failure: the next save may well mend it
    EXPECT_EQ(Notice().Popup(), nullptr);
    SaveAndPlay();  // it keeps failing
    SaveFailedPopup* popup = Notice().Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsShown());
    EXPECT_NE(Shown(*popup, "Card/Message").find("could not be saved"), std::string::npos);
    std::string reason = Shown(*popup, "Card/Reason");
    std::erase(reason, '\n');
    EXPECT_EQ(reason, "Is a directory:" + Engine::PathForPeople(temporary));

    SaveAndPlay();  // failing on: the same popup, no second one
    EXPECT_EQ(Notice().Popup(), popup);
    EXPECT_EQ(OpenPopups(), 1u);
    Press(*popup, "Card/Play");
    EXPECT_EQ(Notice().Popup(), nullptr);
    SaveAndPlay();  // closed, and not opened again while the failures go on
    EXPECT_EQ(Notice().Popup(), nullptr);
    EXPECT_EQ(OpenPopups(), 0u);

    // A write that goes through, then a new run of failures: told again.
    std::filesystem::remove(temporary);
    SaveAndPlay();
    std::filesystem::create_directories(temporary);
    SaveAndPlay();
    EXPECT_EQ(Notice().Popup(), nullptr);
    SaveAndPlay();
    ASSERT_NE(Notice().Popup(), nullptr);
    EXPECT_EQ(OpenPopups(), 1u);
    std::filesystem::remove(temporary);
}

}  // namespace
