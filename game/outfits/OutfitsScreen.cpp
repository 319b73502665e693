/*
 * Shows one hoover outfit as a block and lets a click buy it and put it on. OnStart finds the
 * outfit in the player's profile, subscribes to the events that affect the block and draws it
 * once. Later events either work out the state again or go straight to HandleStateChange, which
 * repaints from the state, balance and price. Blocks do not know each other: they meet only in the
 * shared CurrentHoverOutfit value.
 */
#include "game/outfits/OutfitsScreen.h"

#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Exceptions.h"
#include "framework/backbone/economics/Economics.h"
#include "game/shared/FloatingTexts.h"

namespace Zembrin::Bramblewick::Outfits {

using Tessel::Backbone::Users::Components::EconomicComponent;

void HoverOutfitBlock::OnStart() {
    if (!_userCarrier || !_userCarrier->Current) {
        throw Engine::NullReference("The outfit block has no player profile");
    }
    if (!_hoverOutfit) {
        throw Engine::NullReference("The outfit block has no outfit to show");
    }
    _outfitsComponent = _userCarrier->Current->GetComponent<Users::OutfitsComponent>();
    _economicComponent = _userCarrier->Current->GetComponent<EconomicComponent>();
    // Find throws when the profile's component has no outfit with this id, so the handlers added
    // below can use _outfit unchecked.
    _outfit = _outfitsComponent->Find(_hoverOutfit->GetId());
    Keep(_outfitsComponent->CurrentHoverOutfit().ValueChanged().Add(
        this, &HoverOutfitBlock::HandleHoverOutfitChange));
    Keep(_state.ValueChanged().Add(this, &HoverOutfitBlock::HandleStateChange));
    if (auto* assets = Engine::AssetDatabase::Current()) {
        Keep(assets->Reloaded().Add(this, &HoverOutfitBlock::HandleTuningEdit));
    }
    // Coins come and go while the screen is open: the button follows them.
    Keep(_economicComponent->TransactionProcessed().Add(this,
                                                        &HoverOutfitBlock::HandleBalanceChange));
    _state = GetState();
    // _state begins as Locked, so assigning Locked to it may raise no change; this direct call
    // draws the block in that case too.
    HandleStateChange(_state.Value());
}

bool HoverOutfitBlock::CanBuy() const {
    return _economicComponent && _outfit && _economicComponent->OverlapsVolume(_outfit->Price());
}

OutfitBlockState HoverOutfitBlock::GetState() const {
    // Worn is tested before owned, so an outfit that is worn shows as Selected whatever its
    // IsObtained value.
    if (_outfitsComponent->CurrentHoverOutfit().Value() == _outfit) {
        return OutfitBlockState::Selected;
    }
    return _outfit->IsObtained().Value() ? OutfitBlockState::Unlocked : OutfitBlockState::Locked;
}

void HoverOutfitBlock::HandleStateChange(OutfitBlockState state) {
    if (_lockingOverlay) {
        _lockingOverlay->SetActive(state == OutfitBlockState::Locked);
    }
    if (_buyButtonUiGroup) {
        _buyButtonUiGroup->alpha = CurrentBuyButtonAlpha();
    }
    if (_buyButton) {
        // An unlocked outfit can be clicked at any balance, since wearing it takes no payment; a
        // locked one needs its price covered.
        _buyButton->interactable = state == OutfitBlockState::Unlocked || CanBuy();
    }
    if (_priceText) {
        _priceText->SetNumber(_outfit->Price().Volume);
    }
    if (_selectionBorder) {
        _selectionBorder->SetActive(state == OutfitBlockState::Selected);
    }
}

void HoverOutfitBlock::HandleHoverOutfitChange(std::shared_ptr<Hoovers::HoverOutfit>) {
    // This is how a block loses its frame: when another outfit is put on, GetState no longer finds
    // its own there.
    _state = GetState();
}

void HoverOutfitBlock::HandleClick() {
    if (_state.Value() == OutfitBlockState::Selected) {
        return;
    }
    auto* sounds = Harvesting::UiSoundManger::Instance();
    if (sounds) {
        sounds->PlayClickSound();
    }
    if (_state.Value() == OutfitBlockState::Locked) {
        // The click sound has already played, so a refused purchase is heard but changes nothing.
        if (!CanBuy()) {
            return;
        }
        _economicComponent->Process(Tessel::Economics::Transaction(
            Tessel::Economics::TransactionKind::Withdraw, _outfit->Price()));
        _outfit->IsObtained() = true;
        _state = OutfitBlockState::Unlocked;
        if (sounds) {
            sounds->PlayRewardSound();
        }
    }
    // Not an else: a purchase has just set Unlocked, so a single click runs from Locked through
    // Unlocked to Selected.
    if (_state.Value() == OutfitBlockState::Unlocked) {
        _outfitsComponent->CurrentHoverOutfit() = _outfit;
        _state = OutfitBlockState::Selected;
    }
}

}  // namespace Zembrin::Bramblewick::Outfits
