/*
 * Connects name strings to the classes behind the settings and upgrade screens, so that loaded
 * data can ask for them by name. Controls and progress bars go in as components, the upgrade
 * creators as assets.
 */
#include "game/screens/RegisterScreenTypes.h"

#include "engine/assets/Registration.h"
#include "game/screens/SettingsPopup.h"
#include "game/screens/StatUpgrades.h"
#include "game/screens/UpgradesPopup.h"

namespace Zembrin::Bramblewick {

void RegisterScreenTypes() {
    Engine::Register<Screens::MasterSoundToggleController, Engine::Component>(
        "MasterSoundToggleController");
    Engine::Register<Screens::VibrationsToggleController, Engine::Component>(
        "VibrationsToggleController");
    Engine::Register<Screens::LanguageSwitchController, Engine::Component>(
        "LanguageSwitchController");
    Engine::Register<Screens::DeviceSettingsController, Engine::Component>(
        "DeviceSettingsController");
    // The base BuyButtonController gets no entry here; its fields and its HandleClick are still
    // reachable, because this class's Reflect and Methods call the base's first.
    Engine::Register<Screens::UpgradesBuyButtonController, Engine::Component>(
        "UpgradesBuyButtonController");
    Engine::Register<Screens::UpgradesPopup, Engine::Component>("UpgradesPopup");
    Engine::Register<Screens::Segment, Engine::Component>("Segment");
    Engine::Register<Screens::SegmentedProgressBar, Engine::Component>("SegmentedProgressBar");
    // One name stands for one class, so the float, int and uint bars each need their own entry, as
    // do their creators below.
    Engine::Register<Screens::FloatUpgradesProgressBar, Engine::Component>(
        "FloatUpgradesProgressBar");
    Engine::Register<Screens::IntUpgradesProgressBar, Engine::Component>("IntUpgradesProgressBar");
    Engine::Register<Screens::UintUpgradesProgressBar, Engine::Component>(
        "UintUpgradesProgressBar");
    using namespace Users::Upgrades;
    Engine::Register<FloatStatUpgradesCreator, Engine::Asset>("FloatStatUpgradesCreator");
    Engine::Register<IntStatUpgradesCreator, Engine::Asset>("IntStatUpgradesCreator");
    Engine::Register<UintStatUpgradesCreator, Engine::Asset>("UintStatUpgradesCreator");
    Engine::Register<UpgradesComponentCreator, Engine::Asset>("UpgradesComponentCreator");
}

}  // namespace Zembrin::Bramblewick
