#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace Bramblewick::Autoplay {

class Bot;

// One thing the bot may want to do. The first goal in the list that wants
// to act has the finger this frame.
class Goal {
public:
    virtual ~Goal() = default;
    virtual const char* Name() const = 0;
    virtual bool Wants(Bot& bot) = 0;
    virtual void Act(Bot& bot) = 0;
    // Another goal took over.
    virtual void Drop(Bot& /*bot*/) {}
};

// The HUD's shops, by their popups' names.
inline constexpr std::string_view kUpgradesPopup = "Upgrades Popup";
inline constexpr std::string_view kOutfitsPopup = "Outfits Popup";
// The shop's card: its levels unlock the upgrades' higher levels.
inline constexpr std::string_view kShopPopup = "Shop Popup";
inline constexpr std::string_view kWelcomeBackPopup = "Welcome Back Popup";

// The distance between two points on the ground, heights left out.
float Flat(const Engine::Vector3& a, const Engine::Vector3& b);

// What the bot wants, most urgent first: the first goal that wants to act
// has the finger.
std::vector<std::unique_ptr<Goal>> MakeGoals();

}  // namespace Bramblewick::Autoplay
