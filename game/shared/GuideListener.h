#pragma once

namespace Zembrin::Bramblewick::Tutorial {

// A part of the profile that hears of every popup guide shown (the buildings
// ask the shop for its own guide then), so that the guide needs to know
// nothing of what listens.
class IGuideListener {
public:
    virtual void GuideShowing() = 0;

protected:
    ~IGuideListener() = default;
};

}  // namespace Zembrin::Bramblewick::Tutorial
