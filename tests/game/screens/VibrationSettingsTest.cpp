// The vibration setting of the game's own profile.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "framework/backbone/Saving.h"
#include "framework/backbone/Users.h"
#include "game/RegisterGameTypes.h"
#include "game/shared/VibrationSettingsComponent.h"

namespace {

using Zembrin::Bramblewick::Users::VibrationSettings::VibrationSettingsComponent;
using Zembrin::Bramblewick::Users::VibrationSettings::VibrationSettingsComponentCreator;

TEST(VibrationSetting, StartsAsItsCreatorSaysAndSurvivesASave) {
    // The types have to be registered before the assets that name them are loaded.
    Zembrin::Bramblewick::RegisterGameTypes();
    Engine::ScopedLogCapture log;
    Engine::AssetDatabase assets(BRAMBLEWICK_ASSETS_DIR);
    auto* carrier =
        assets.Load<Zembrin::Tessel::Backbone::Users::UserCarrier>("profile/UserCarrier.json");
    auto* table = assets.Load<Zembrin::Tessel::Backbone::ContentTable>("profile/ContentTable.json");
    auto* creator =
        assets.Load<VibrationSettingsComponentCreator>("profile/components/VibrationSettings.json");

    carrier->Reset();
    auto user = carrier->Current;
    auto vibration = user->GetComponent<VibrationSettingsComponent>();
    EXPECT_EQ(vibration->IsOn.Value(), creator->IsOn());
    // Flipped relative to the creator's value, not set to a fixed one, so the test holds whichever
    // default the asset carries.
    vibration->IsOn = !creator->IsOn();
    // The state goes through text, so what is restored below shares nothing with the first user.
    const std::string saved = Tessel::Core::Backbone::Serializer::Serialize(user->GetState());

    carrier->Reset();
    auto fresh = carrier->Current;
    // The new user starts from the default again. Without this check, a setting that outlived
    // Reset() would pass for one restored from the save.
    EXPECT_EQ(fresh->GetComponent<VibrationSettingsComponent>()->IsOn.Value(), creator->IsOn());
    // The content table is handed over with the state, since the saved text alone does not hold
    // the content it belongs to.
    fresh->SetState(Tessel::Core::Backbone::Serializer::Deserialize<
                        Zembrin::Tessel::BackBone::ContentBase::Saveable::State>(saved),
                    table);
    EXPECT_EQ(fresh->GetComponent<VibrationSettingsComponent>()->IsOn.Value(), !creator->IsOn());
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Error), 0u);
}

}  // namespace
