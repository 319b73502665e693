/*
 * Tells the player of a damaged save and runs the queue in which start-up notices take turns.
 * StartupNotices looks through its list whenever no popup is open and lets the first due notice
 * open one. DamagedSaveNotice switches the tutorial off at creation and on again when its popup
 * closes, cannot be made, or the notice is destroyed. The text helpers break a path into lines and
 * place a note under a message of varying height.
 */
#include "game/startup/SaveNotice.h"

#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/objects/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Paths.h"
#include "engine/reflection/SettingsCheck.h"
#include "engine/ui/Canvas.h"

namespace Zembrin::Bramblewick::Startup {

using Tessel::Backbone::Users::SaveDamage;

std::string PathInLines(const std::string& path, float fontSize, float width) {
    std::vector<Engine::PlacedGlyph> glyphs;
    auto fits = [&](const std::string& line) {
        // The box is far larger than any line and wrapping is off, so the width that comes back is
        // that of the unbroken line.
        return Engine::LayoutText(line, fontSize, Engine::Vector2(1e6f, 1e6f),
                                  Engine::TextAlign::Left, false, glyphs)
                   .x <= width;
    };
    std::string text, line;
    size_t from = 0;
    while (from < path.size()) {
        // The search starts one past `from` to step over the slash that begins the piece:
        // "/data/game/save" gives "/data", "/game" and "/save". It also means that each round
        // takes at least one character, so the loop ends.
        const size_t slash = path.find('/', from + 1);
        const size_t to = slash == std::string::npos ? path.size() : slash;
        const std::string piece = path.substr(from, to - from);
        // An empty line takes its piece unmeasured. A single folder name wider than the text
        // therefore runs over on a line of its own, and no empty line is put before it.
        if (!line.empty() && !fits(line + piece)) {
            text += line + "\n";
            line.clear();
        }
        line += piece;
        from = to;
    }
    return text + line;
}

std::string PathToFit(const std::string& path, const Engine::Text* text) {
    std::string place = Engine::PathForPeople(path);
    if (!text) {
        return place;
    }
    const Engine::UiRect* rect = text->GetComponent<Engine::UiRect>();
    // Its width as the template gives it (the layout comes later).
    return PathInLines(place, text->fontSize, rect ? rect->layout.size.x : 600.0f);
}

void TellWithNote(Engine::Text* message, const std::string& messageKey,
                  const std::string& secondKey, Engine::Text* note, const std::string& noteText) {
    float messageBottom = 0.0f;  // under the message's top, in interface units
    if (message) {
        if (secondKey.empty()) {
            message->SetKey(messageKey);
        } else {
            // Two paragraphs, each in the player's language.
            message->SetKey("{0}\n\n{1}", Engine::TextArgument::OfKey(messageKey),
                            Engine::TextArgument::OfKey(secondKey));
        }
        const std::string& messageText = message->GetText();
        if (const auto* rect = message->GetComponent<Engine::UiRect>()) {
            std::vector<Engine::PlacedGlyph> glyphs;
            // Offsets grow upwards, so the height is subtracted: an offset of -100 and a text 120
            // high put the bottom at -220. A note with font size 30 then goes to -235, half its
            // font size lower.
            messageBottom = rect->layout.offset.y -
                            Engine::LayoutText(messageText, message->fontSize, rect->layout.size,
                                               message->alignment, message->wrap, glyphs)
                                .y;
        }
    }
    if (note) {
        note->SetText(noteText);
        note->Owner()->SetActive(!noteText.empty());
        // Right under the message, however many lines it took.
        if (auto* rect = note->GetComponent<Engine::UiRect>(); rect && message) {
            rect->layout.offset.y = messageBottom - 0.5f * note->fontSize;
        }
    }
}

void DamagedSavePopup::Tell(const SaveDamage& damage) {
    const bool inPart = damage.kind == SaveDamage::Kind::ReadInPart;
    const std::string& message = inPart ? _readInPartText : _unreadableText;
    std::string place;
    const std::string* copy = &_copyKeptText;
    // With no copy there is no place to name, wherever the data is kept, so this is tested first.
    // `place` is filled only in the last case; in the other two it stays empty and TellWithNote
    // hides the note.
    if (damage.keptAs.empty()) {
        copy = &_noCopyText;
    } else if (Engine::Application::DataInPageStorage()) {
        copy = &_copyInPageStorageText;
    } else {
        place = PathToFit(damage.keptAs, _copyPlace.Get());
    }
    TellWithNote(_message.Get(), message, *copy, _copyPlace.Get(), place);
}

void DamagedSavePopup::CheckSettings(Engine::SettingsReport& report) const {
    if (!_message) {
        report.Problem("_message", "names no text for the message");
    }
    if (!_copyPlace) {
        report.Problem("_copyPlace", "names no text for where the copy went");
    }
    const std::pair<const char*, const std::string*> texts[] = {
        {"_unreadableText", &_unreadableText},
        {"_readInPartText", &_readInPartText},
        {"_copyKeptText", &_copyKeptText},
        {"_copyInPageStorageText", &_copyInPageStorageText},
        {"_noCopyText", &_noCopyText}};
    for (const auto& [field, text] : texts) {
        if (text->empty()) {
            report.Problem(field, "is empty: the player would be told nothing");
        }
    }
}

bool DamagedSaveNotice::Damaged() const {
    return _userCarrier && _userCarrier->LastSaveDamage.kind != SaveDamage::Kind::None;
}

void DamagedSaveNotice::OnCreate() {
    // What only the tutorial can find wrong in the save is told here too.
    if (auto* tutorial = _tutorialController.Get()) {
        // This has to come before Damaged() is asked, or what the tutorial finds would come too
        // late to hold it back.
        tutorial->CheckSavedProgress();
    }
    // Before any component starts: the tutorial starts once it is let go.
    if (Damaged()) {
        if (auto* tutorial = _tutorialController.Get()) {
            tutorial->SetEnabled(false);
            // Remembers that it was this notice that switched the tutorial off, so that
            // LetTutorialStart leaves alone a tutorial it never held.
            _holding = true;
        }
    }
}

Tessel::UI::Popup* DamagedSaveNotice::Open() {
    // Set even if no popup can be made, so Due() turns false and the attempt is not repeated on
    // every frame.
    _told = true;
    auto* popup = MakePopup<DamagedSavePopup>("tell the player of the damaged save");
    if (!popup) {
        LetTutorialStart();
        return nullptr;
    }
    popup->Tell(_userCarrier->LastSaveDamage);
    _shown = popup;
    // Connected before Show, so that no closing can be missed and leave the tutorial switched off.
    _closing = popup->Closing().Add({this, &DamagedSaveNotice::LetTutorialStart});
    popup->Show().Forget();  // the popup owns its show
    return popup;
}

void DamagedSaveNotice::LetTutorialStart() {
    _closing.Disconnect();
    // Closing, a failed Open and destruction may each lead here, and clearing _holding makes only
    // the first of them act.
    if (_holding) {
        _holding = false;
        if (auto* tutorial = _tutorialController.Get()) {
            tutorial->SetEnabled(true);
        }
    }
}

void DamagedSaveNotice::CheckSettings(Engine::SettingsReport& report) const {
    CheckNoticeFields<DamagedSavePopup>(report, "a damaged save's popup");
}

void StartupNotices::OpenNext() {
    // A popup counts as open until it has closed, fading out included.
    if (Tessel::UI::Popup* shown = _shown.Get(); shown && !shown->HasClosed()) {
        return;
    }
    _shown = nullptr;
    for (const auto& held : _notices) {
        StartupNotice* notice = held.Get();
        if (notice && notice->Due()) {
            // A notice that has no popup to open returns null, and the loop goes on to the next
            // one in the same call. The search begins at the top of the list each time, so an
            // earlier notice that falls due later still goes ahead of the ones after it.
            _shown = notice->Open();
            if (_shown) {
                return;
            }
        }
    }
}

void StartupNotices::CheckSettings(Engine::SettingsReport& report) const {
    for (size_t i = 0; i < _notices.size(); ++i) {
        // OpenNext passes over an empty entry silently, so this report is where it shows.
        if (!_notices[i]) {
            report.Problem(fmt::format("_notices[{}]", i), "names no notice");
        }
    }
}

}  // namespace Zembrin::Bramblewick::Startup
