/*
 * Draws the upgrade rows and buys levels from them. On start a row fetches its stat, ladder,
 * economy and shop from the profile, subscribes to their changes, builds its segments and paints
 * itself. After that it is driven by events: a click buys, a transaction or a new shop level
 * refreshes the button, and an asset reload rebuilds the whole row. The ladder alone holds the
 * level; texts, segments and button are worked out from it at each refresh. The subclasses per
 * value type add only how their numbers are written.
 */
#include "game/screens/UpgradesPopup.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Exceptions.h"
#include "engine/objects/Clone.h"
#include "framework/backbone/economics/Economics.h"
#include "game/shared/FloatingTexts.h"

namespace Zembrin::Bramblewick::Screens {

using Tessel::Backbone::Users::Components::EconomicComponent;
using Tessel::Backbone::Users::Components::StatsComponent;
using Users::Upgrades::UpgradesComponent;

namespace {
// An unset object is skipped, so a button may lack any of its containers. SetActive is called only
// on a real change, as refreshes come with every transaction.
void SetShown(const Engine::Ref<Engine::SceneObject>& object, bool shown) {
    if (object && object->IsActive() != shown) {
        object->SetActive(shown);
    }
}

// The profile's shop, where it has the buildings.
std::shared_ptr<Content::Buildings::ShopBuilding> ShopOf(
    const Tessel::Backbone::Users::User& user) {
    for (const auto& component : user.Components()) {
        if (auto* buildings =
                dynamic_cast<Users::Buildings::BuildingsComponent*>(component.get())) {
            // The first buildings component decides. A null result, here or below, means that no
            // shop limits the upgrades.
            return buildings->Shop();
        }
    }
    return nullptr;
}
}  // namespace

// Leaves the lock text as it is, merely hidden, so a later lock on the same shop level has nothing
// to write.
void UpgradesBuyButtonController::SetPriceState(bool isMaxLevel) {
    _locked = false;
    SetShown(_lockedContainer, false);
    SetShown(_priceContainer, !isMaxLevel);
    SetShown(_maxedContainer, isMaxLevel);
}

// Pressed by nobody, yet not dimmed: MAX and the padlock are things to see,
// not a price the balance does not cover yet.
void UpgradesBuyButtonController::SetAtRest() {
    // The opacity is set after SetIsClickable so that the value given here is the one that stays.
    SetIsClickable(false);
    if (Engine::UiGroup* group = Group()) {
        group->alpha = _lockedOpacity;
    }
}

void UpgradesBuyButtonController::SetMaxedState() {
    SetPriceState(true);
    SetAtRest();
}

void UpgradesBuyButtonController::SetLockedState(std::optional<uint32_t> shopLevel) {
    _locked = true;
    SetShown(_priceContainer, false);
    SetShown(_maxedContainer, false);
    SetShown(_lockedContainer, true);
    // Written only when it changes: every transaction refreshes the rows.
    if (_lockedText && (!_lockTextShown || _shownShopLevel != shopLevel)) {
        shopLevel ? _lockedText->SetKey(_lockedLabel, Engine::TextArgument::Of(*shopLevel))
                  : _lockedText->SetText("");
        _shownShopLevel = shopLevel;
        // Tells "never written" from "written for no shop level"; _shownShopLevel is empty in both
        // cases, and without this flag the first lock without a level would leave the old text
        // standing.
        _lockTextShown = true;
    }
    SetAtRest();
}

bool IsOnSale(const Users::Upgrades::IStatUpgrades& ladder,
              const Content::Buildings::ShopBuilding* shop) {
    // The shop is asked about the level to be bought, not the current one: a ladder at level 2
    // needs level 3 allowed. At the top the shop is not asked at all.
    return !ladder.IsMaxLevel() && (!shop || shop->Allows(ladder.Level() + 1));
}

// --- Segments -----------------------------------------------------------------------

const Engine::Color& Segment::CurrentColor() const {
    switch (_state) {
        case SegmentState::Unreached:
            return _unreachedColor;
        case SegmentState::Reached:
            return _reachedColor;
        default:
            return _completedColor;
    }
}

void Segment::SetState(SegmentState state) {
    _state = state;
    // The state is kept even without an image, so State() stays right.
    if (_targetImage) {
        _targetImage->color = CurrentColor();
    }
}

void SegmentedProgressBar::ApplySegmentsAmount(int32_t amount) {
    ClearSegments();
    // An empty ladder table reports -1 levels and so leaves the bar without segments.
    for (int32_t i = 0; i < amount; ++i) {
        _segments.emplace_back(CreateSegment());
    }
}

Segment* SegmentedProgressBar::CreateSegment() {
    if (!_segmentTemplate) {
        throw Engine::NullReference("The progress bar has no segment template");
    }
    // Without a container of its own the bar itself becomes the parent.
    Engine::Transform* parent = _segmentsContainer ? _segmentsContainer.Get() : GetTransform();
    Engine::SceneObject* copy = Engine::Clone(_segmentTemplate->Prototype(), parent, false);
    auto* segment = copy->GetComponent<Segment>();
    if (!segment) {
        // The copy is already in the scene, so it has to go before the throw or it would stay
        // behind as a stray child.
        Engine::Object::DestroyNow(copy);
        throw Engine::InvalidCast("The segment template \"" + _segmentTemplate->AssetPath() +
                                  "\" has no segment");
    }
    return segment;
}

void SegmentedProgressBar::ClearSegments() {
    for (auto& segment : _segments) {
        // A segment may have been destroyed elsewhere, for instance along with its parent; its
        // reference then tests false.
        if (segment) {
            // Off at once, so that the layout closes the gap this frame.
            segment->Owner()->SetActive(false);
            Engine::Object::Destroy(segment->Owner());
        }
    }
    _segments.clear();
}

void SegmentedProgressBar::SetProgress(int32_t progress) {
    const auto n = static_cast<int32_t>(_segments.size());
    for (int32_t i = 0; i < n; ++i) {
        SegmentState state = SegmentState::Unreached;
        // Tested first, since the last level recolours the whole bar. With four segments, progress
        // 2 gives two reached and two unreached, while progress 4 turns all four completed; a bar
        // of one segment goes straight from unreached to completed.
        if (progress >= n) {
            state = SegmentState::Completed;
        } else if (i + 1 <= progress) {
            state = SegmentState::Reached;
        }
        if (_segments[static_cast<size_t>(i)]) {
            _segments[static_cast<size_t>(i)]->SetState(state);
        }
    }
}

// --- Texts ------------------------------------------------------------------------------

std::string ShownValue::Composed() const {
    return Engine::Localization::Compose(key, std::span<const Engine::TextArgument>(&value, 1));
}

ShownValue FormatOneDecimal(float value) {
    // Halves away from zero, as the interface's number format rounds; a
    // whole count of tenths is never "-0.0".
    const auto tenths = static_cast<int64_t>(std::round(static_cast<double>(value) * 10.0));
    // 2.25 is 22.5 tenths, rounds to 23 and reads 2.3; -0.04 is -0.4 tenths and becomes 0, the
    // integer having no negative zero.
    return {"{0}", Engine::TextArgument::OfTenths(tenths)};
}

ShownValue FormatGain(float gain) {
    const ShownValue shown = FormatOneDecimal(gain);
    // The sign is taken from the rounded number, so a loss too small to show, such as -0.04, is
    // not written as a negative. A negative number brings its own minus and needs only the plain
    // key.
    return {shown.value.number < 0 ? "{0}" : "upgrades.gain", shown.value};
}

ShownValue FormatGain(int64_t gain) {
    return {gain < 0 ? "{0}" : "upgrades.gain", Engine::TextArgument::Of(gain)};
}

ShownValue FormatWhole(int64_t value) {
    return {"{0}", Engine::TextArgument::Of(value)};
}

void FloatUpgradesProgressBar::UpdateValueText() {
    SetValueText(FormatOneDecimal(TheStat().CurrentValue()));
}
void FloatUpgradesProgressBar::UpdateDeltaText() {
    // Compares two ladder records, so the gain from 1.5 to 1.8 shows as 0.3 whatever else acts on
    // the stat. There must be a next level; UpdateUI checks that before calling.
    SetDeltaText(FormatGain(Ladder().NextModifierValue() - Ladder().CurrentModifierValue()));
}

void IntUpgradesProgressBar::UpdateValueText() {
    SetValueText(FormatWhole(TheStat().CurrentValue()));
}
void IntUpgradesProgressBar::UpdateDeltaText() {
    // Widened before subtracting: from -2000000000 to 2000000000 the gain is 4000000000, which
    // int32_t cannot hold.
    SetDeltaText(FormatGain(static_cast<int64_t>(Ladder().NextModifierValue()) -
                            static_cast<int64_t>(Ladder().CurrentModifierValue())));
}

void UintUpgradesProgressBar::UpdateValueText() {
    SetValueText(FormatWhole(TheStat().CurrentValue()));
}
// Falling from 10 to 8 gives -2; in uint32_t the same subtraction would wrap to 4294967294.
void UintUpgradesProgressBar::UpdateDeltaText() {
    // Signed, so that a ladder whose values fall shows what is lost.
    SetDeltaText(FormatGain(static_cast<int64_t>(Ladder().NextModifierValue()) -
                            static_cast<int64_t>(Ladder().CurrentModifierValue())));
}

// --- The rows ------------------------------------------------------------------------------

template <class TValue, class TStatModel>
void UpgradesProgressBar<TValue, TStatModel>::OnStart() {
    if (!_userCarrier || !_userCarrier->Current) {
        throw Engine::NullReference("The upgrade row has no player profile");
    }
    // The two texts are not required here, as their setters skip a missing one.
    if (!_statModel || !_progressBar || !_buyButton) {
        throw Engine::NullReference(
            "The upgrade row needs its stat model, progress bar and buy button");
    }
    const auto& user = *_userCarrier->Current;
    _stats = user.GetComponent<StatsComponent>();
    _upgrades = user.GetComponent<UpgradesComponent>();
    _economicComponent = user.GetComponent<EconomicComponent>();
    _stat = &_stats->template Find<TValue>(_statModel);
    // Throws when the profile has no ladder for this stat, so the row fails at start and not at
    // the first click.
    _statUpgrades = &_upgrades->template Find<TValue>(_statModel);
    _shop = ShopOf(user);

    // Any transaction can change what the player can afford, a purchase in another row included,
    // so each row listens for itself.
    Keep(_economicComponent->TransactionProcessed().Add(this, &UpgradesProgressBar::UpdateButton));
    if (_shop) {
        // Bought while the popup is open: the rows it unlocks take the price at once.
        Keep(_shop->LevelChanged().Add(this, &UpgradesProgressBar::UpdateButton));
    }
    Keep(_buyButton->Clicked().Add(this, &UpgradesProgressBar::Upgrade));
    if (auto* assets = Engine::AssetDatabase::Current()) {
        Keep(assets->Reloaded().Add(this, &UpgradesProgressBar::HandleTuningEdit));
    }
    // The segments must exist before UpdateUI, which only colours those that are there.
    _progressBar->ApplySegmentsAmount(_statUpgrades->LevelsAmount());
    UpdateUI();
}

template <class TValue, class TStatModel>
void UpgradesProgressBar<TValue, TStatModel>::Upgrade() {
    // Checked here as well as on the button, because Upgrade is public and can be called without a
    // click.
    if (_statUpgrades->IsMaxLevel() || IsLocked()) {
        return;
    }
    // A withdrawal that cannot be covered fails here, before the level rises.
    _economicComponent->Process(Tessel::Economics::Transaction(
        Tessel::Economics::TransactionKind::Withdraw, _statUpgrades->PassPrice()));
    _statUpgrades->IncreaseLevel();
    // A button refresh set off by the payment still saw the old level, so the row is drawn again
    // once the level has risen.
    UpdateUI();
    if (auto* sounds = Harvesting::UiSoundManger::Instance()) {
        sounds->PlayRewardSound();
    }
}

template <class TValue, class TStatModel>
void UpgradesProgressBar<TValue, TStatModel>::HandleTuningEdit(Engine::Asset&) {
    // The asset is not looked at: any reload may have changed the number of levels. New segments
    // start unreached, hence the full update after it.
    _progressBar->ApplySegmentsAmount(_statUpgrades->LevelsAmount());
    UpdateUI();
}

template <class TValue, class TStatModel>
void UpgradesProgressBar<TValue, TStatModel>::UpdateUI() {
    UpdateProgressBar();
    UpdateButton();
    UpdateValueText();
    // At the top there is no next record to compare with, and asking for one would throw.
    if (_statUpgrades->IsMaxLevel()) {
        ResetDeltaText();
    } else {
        UpdateDeltaText();
    }
}

template <class TValue, class TStatModel>
void UpgradesProgressBar<TValue, TStatModel>::UpdateProgressBar() {
    _progressBar->SetProgress(_statUpgrades->Level());
}

template <class TValue, class TStatModel>
void UpgradesProgressBar<TValue, TStatModel>::UpdateButton() {
    // A locked row always has a shop, as IsLocked tests it first, so _shop can be used without
    // another check.
    if (IsLocked()) {
        _buyButton->SetLockedState(_shop->LevelAllowing(_statUpgrades->Level() + 1));
        return;
    }
    if (_statUpgrades->IsMaxLevel()) {
        _buyButton->SetMaxedState();
        return;
    }
    _buyButton->SetPriceState(false);
    const auto& price = _statUpgrades->PassPrice();
    _buyButton->SetPrice(price);
    // Decided anew at each refresh, so a price that has come within the balance becomes clickable
    // without reopening the popup.
    _buyButton->SetIsClickable(_economicComponent->OverlapsVolume(price));
}

template <class TValue, class TStatModel>
bool UpgradesProgressBar<TValue, TStatModel>::IsLocked() const {
    // IsOnSale is also false at the top, so the top is ruled out separately; otherwise a finished
    // ladder would show the lock in place of MAX.
    return _shop && !_statUpgrades->IsMaxLevel() && !IsOnSale(*_statUpgrades, _shop.get());
}

template <class TValue, class TStatModel>
void UpgradesProgressBar<TValue, TStatModel>::ResetDeltaText() {
    if (_valueDelta) {
        _valueDelta->SetText("");
    }
}

template <class TValue, class TStatModel>
void UpgradesProgressBar<TValue, TStatModel>::SetValueText(const ShownValue& value) {
    if (_currentValue) {
        _currentValue->SetKey(value.key, value.value);
    }
}

template <class TValue, class TStatModel>
void UpgradesProgressBar<TValue, TStatModel>::SetDeltaText(const ShownValue& value) {
    if (_valueDelta) {
        _valueDelta->SetKey(value.key, value.value);
    }
}

// The member bodies live in this .cpp, so each value type used for a row has to be instantiated
// here; a new type without its line would fail to link.
template class UpgradesProgressBar<float, ZembrinGames::Tessel::Stats::FloatStatModel>;
template class UpgradesProgressBar<int32_t, ZembrinGames::Tessel::Stats::IntStatModel>;
template class UpgradesProgressBar<uint32_t, ZembrinGames::Tessel::Stats::UintStatModel>;

}  // namespace Zembrin::Bramblewick::Screens
