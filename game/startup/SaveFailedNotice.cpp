/*
 * Turns a run of failed profile writes into one popup. HandleWritesChanged only sets flags; the
 * queue of notices later asks Due() and calls Open, which makes the popup, fills it through Tell
 * and shows it.
 */
#include "game/startup/SaveFailedNotice.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/reflection/SettingsCheck.h"
#include "game/startup/SaveNotice.h"

namespace Zembrin::Bramblewick::Startup {

using Tessel::Backbone::Users::SaveWrites;

void SaveFailedPopup::Tell(const SaveWrites& writes) {
    std::string reason = writes.reason;
    if (!Engine::Application::DataInPageStorage() && !writes.failedFile.empty()) {
        reason += ":\n" + PathToFit(writes.failedFile, _reason.Get());
    }
    TellWithNote(_message.Get(), _failedText, {}, _reason.Get(), reason);
}

void SaveFailedPopup::CheckSettings(Engine::SettingsReport& report) const {
    if (!_message) {
        report.Problem("_message", "names no text for the message");
    }
    if (!_reason) {
        report.Problem("_reason", "names no text for why the save failed");
    }
    if (_failedText.empty()) {
        report.Problem("_failedText", "is empty: the player would be told nothing");
    }
}

void SaveFailedNotice::OnCreate() {
    if (_userCarrier) {
        Keep(_userCarrier->WritesChanged().Add({this, &SaveFailedNotice::HandleWritesChanged}));
        HandleWritesChanged();  // writes may have failed before the island was made
    }
}

void SaveFailedNotice::HandleWritesChanged() {
    const int failed = _userCarrier->Writes.failedInARow;
    // A write that goes through also withdraws a popup still waiting for its turn. Failure counts
    // of 1, 2, 3, 0, 1, 2 make it due at the first 2, not at 3, and again at the last 2.
    if (failed == 0) {
        _told = false;
        _due = false;
    } else if (failed >= kFailuresBeforeTelling && !_told) {
        _told = true;
        _due = true;
    }
}

Tessel::UI::Popup* SaveFailedNotice::Open() {
    // Cleared before the popup is made, so a missing template is logged once for the run of
    // failures and not on every frame.
    _due = false;
    auto* popup = MakePopup<SaveFailedPopup>("tell the player that the game is not saved");
    if (!popup) {
        return nullptr;
    }
    popup->Tell(_userCarrier->Writes);
    _shown = popup;
    popup->Show().Forget();  // the popup owns its show
    return popup;
}

void SaveFailedNotice::CheckSettings(Engine::SettingsReport& report) const {
    CheckNoticeFields<SaveFailedPopup>(report, "a failed save's popup");
}

}  // namespace Zembrin::Bramblewick::Startup
