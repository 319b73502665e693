// The content scheme, the profile and its components, and the save file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "framework/backbone/Saving.h"
#include "framework/backbone/components/Inventory.h"
#include "framework/backbone/components/SettingsComponents.h"
#include "tests/support/ProfileFixture.h"
#include "tests/support/SaveFiles.h"

namespace {

using namespace Zembrin::Tessel::Backbone;
using namespace Zembrin::Tessel::Backbone::Users;
using namespace Zembrin::Tessel::Backbone::Users::Components;
using Testing::TestItem;
using Testing::TestSwitchComponent;

// The derived class is empty so that the tests report under their own suite name. The database,
// runtime and log objects used without qualification below come from the shared fixture.
class ProfileTest : public Testing::ProfileFixture {};

TEST_F(ProfileTest, CreatorsMakeContentThatTakesTheirId) {
    // Loading by path gives the creator asset itself, and the item made from it points back to
    // that same object, so the Model check compares addresses rather than Ids.
    auto* hat = database.Load<Creator>("items/Hat.json");
    auto item = hat->Create<TestItem>();
    EXPECT_EQ(item->Model(), hat);
    EXPECT_EQ(item->GetId(), Id("00000000-0000-4000-8000-00000000b002"));
    // EXPECT_THROW would check only the exception's type, and here the message matters too. FAIL()
    // returns from the test body instead of throwing, so a call that wrongly succeeds is reported
    // and cannot land in the catch below.
    try {
        hat->Create<User>();
        FAIL();
    } catch (const Engine::InvalidCast& e) {
        EXPECT_STREQ(e.what(), "Unable to cast");
    }
    try {
        // Create has already set the model, so a second SetModel is refused even when it passes
        // the very same creator.
        item->SetModel(hat);
        FAIL();
    } catch (const Engine::OperationCancelled& e) {
        EXPECT_STREQ(e.what(), "Model is already set!");
    }
    TestItem fresh;
    EXPECT_THROW(fresh.SetModel(nullptr), Engine::NullReference);
    // A creator of items is not a valid model for a user. The type check has to come before the
    // assignment, because the model must still be null after the refusal.
    User user;
    try {
        user.SetModel(hat);
        FAIL();
    } catch (const Engine::OperationCancelled& e) {
        EXPECT_STREQ(e.what(), "Not correct model type caught");
    }
    EXPECT_EQ(user.Model(), nullptr);
}

TEST_F(ProfileTest, TableQueriesNarrowThenMatchInOrder) {
    auto* table = database.Load<ContentTable>("Table.json");
    auto* hat = database.Load<IdentifiedAsset>("items/Hat.json");
    // This compares pointers: the table entry and the asset loaded by path must be one object, not
    // two equal copies.
    EXPECT_EQ((*table)[Id("00000000-0000-4000-8000-00000000b002")], hat);
    try {
        (*table)[Id("nope")];
        FAIL();
    } catch (const Engine::NullReference& e) {
        EXPECT_STREQ(e.what(), "No result for query");
    }
    // An Id that was never given a value has its own message, so a caller can tell a forgotten Id
    // from one that the table does not list.
    try {
        (*table)[Id()];
        FAIL();
    } catch (const Engine::NullReference& e) {
        EXPECT_STREQ(e.what(), "Id is not set");
    }
    // The response type decides what a miss means. With the plain lookup above, an unknown Id
    // throws; with the nullable response the same miss comes back as a cleared flag and a null
    // result.
    auto nullable =
        table->ProcessQuery(IdQuery<NullableItemResponse<Creator>, Creator>(Id("nope")));
    EXPECT_FALSE(nullable.ResultWasSet);
    EXPECT_EQ(nullable.Result, nullptr);
    // Narrowed to creators first: the user creator, two items and a component creator.
    auto all = table->ProcessQuery(GenericTypeQuery<ItemsCollectionResponse<Creator>, Creator>());
    EXPECT_EQ(all.Result().size(), 4u);
    // The same response type with a narrower query: of the four creators counted above, only the
    // two whose type matches the descriptor remain.
    auto items = table->ProcessQuery(TypeQuery<ItemsCollectionResponse<Creator>, Creator>(
        TypeDescriptor<Creator>::Of<Testing::TestItemCreator>()));
    EXPECT_EQ(items.Result().size(), 2u);
    // Queries built without a type or a predicate are refused when they are processed. The extra
    // parentheses keep the preprocessor from splitting the macro's argument at the comma between
    // the template arguments.
    EXPECT_THROW((table->ProcessQuery(TypeQuery<ItemResponse<Creator>, Creator>())),
                 Engine::NullReference);
    EXPECT_THROW((table->ProcessQuery(PredicateQuery<ItemResponse<Creator>, Creator>())),
                 Engine::NullReference);
    EXPECT_TRUE(table->Contains(hat->GetId()));
    EXPECT_FALSE(table->Contains(Id("")));
    // Two entries are of this type, as the count at the end of the test shows, and the lookup must
    // settle on the one ending in b001.
    EXPECT_EQ(FindItem<Testing::TestItemCreator>(*table)->GetId(),
              Id("00000000-0000-4000-8000-00000000b001"));
    // With no match to choose from, a random pick has nothing to return and throws instead of
    // giving null.
    EXPECT_THROW(GetRandomItem<UserCarrier>(*table), Engine::InvalidOperation);
    EXPECT_EQ(GetItems<Testing::TestItemCreator>(*table).size(), 2u);
}

TEST_F(ProfileTest, AFreshProfileHoldsEveryComponentInCreatorOrder) {
    auto user = Current();
    // The two ASSERT lines stop the test here if the profile is missing or has the wrong size,
    // since everything below dereferences it.
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(user->Components().size(), 5u);
    EXPECT_EQ(user->GetId(), Id("00000000-0000-4000-8000-00000000c001"));
    auto audio = user->GetComponent<AudioSettingsComponent>();
    EXPECT_FLOAT_EQ(audio->MasterVolume.Value(), 1.0f);
    EXPECT_FLOAT_EQ(audio->MusicVolume.Value(), 0.5f);
    EXPECT_TRUE(audio->MasterState.Value());
    EXPECT_FALSE(user->GetComponent<TestSwitchComponent>()->IsOn.Value());
    EXPECT_FALSE(user->GetComponent<NicknameComponent>()->Nickname);
    EXPECT_TRUE(user->GetComponent<Inventory>()->Items().empty());
    EXPECT_EQ(audio->GetUser(), user);
    // A component is tied to its user once. Assigning again throws even when the user is the one
    // it already has.
    EXPECT_THROW(audio->AssignUser(user), Engine::NullReference);

    auto* emptyCarrier = database.Load<UserCarrier>("EmptyCarrier.json");
    EXPECT_EQ(emptyCarrier->Current, nullptr);  // no creator: nothing to make
    // Reset drops the carrier's profile and the next Current() supplies another. The locals user
    // and audio still hold the old objects, so their addresses cannot be reused and the two
    // inequality checks mean something.
    Carrier().Reset();
    EXPECT_NE(Current(), user);
    EXPECT_NE(Current()->GetComponent<AudioSettingsComponent>(), audio);
}

TEST_F(ProfileTest, FreshSaveOfASmallProfileIsExactlyTheExpectedText) {
    // This profile is created directly from its creator asset and saved from its state, with no
    // carrier and no running game involved.
    auto user = database.Load<UserCreator>("Small.json")->Create<User>();
    ASSERT_TRUE(Zembrin::Tessel::StateSaver::SaveMainLocalState(user->GetState()));
    const std::string expected =
        Engine::ReadAllText(std::string(BRAMBLEWICK_TEST_DATA) + "/saves/fresh-small.save");
    // The whole text is compared with a stored file, so a change in key order, spacing or number
    // format fails here even if the save would still load. Existing players' files depend on that
    // format.
    EXPECT_EQ(SaveText(), expected);
}

TEST_F(ProfileTest, SaveThenLoadRestoresEveryFieldOfEveryComponent) {
    auto* scene = StartGame();
    auto user = Current();
    auto audio = user->GetComponent<AudioSettingsComponent>();
    // Each value set from here on differs from what a fresh profile holds, so a field that is
    // skipped on save or load shows up as its default further down.
    audio->MasterState = false;
    audio->SfxVolume = 0.25f;
    // Unlike 0.25, this value has no exact binary form, so it tests whether the decimal text
    // carries enough digits. The check after loading uses EXPECT_EQ, as EXPECT_FLOAT_EQ would
    // forgive a difference of a few units in the last place.
    audio->MusicVolume = 0.1f + 0.2f;
    user->GetComponent<TestSwitchComponent>()->IsOn = true;
    // Quotes and backslashes need escaping, and more than once: a component's record is JSON text
    // stored as a string inside another JSON text.
    user->GetComponent<NicknameComponent>()->SetNickname("Bob \"the\" \\ Berry");
    // The offered locales are global state that outlives this test, which is why the last line
    // puts the single English entry back.
    Engine::Localization::SetOfferedLocales({{{"en"}, "English"}, {{"de"}, "Deutsch"}});
    user->GetComponent<LocalizationComponent>()->RememberLocale(Engine::LocaleKey{"de"});
    auto inventory = user->GetComponent<Inventory>();
    inventory->Add(*database.Load<Creator>("items/Hat.json"));
    // The fresh inventory already holds a default badge, so the hat just added is at the back.
    // Items are held through a base pointer, hence the cast to reach the counter.
    std::static_pointer_cast<TestItem>(inventory->Items().back())->uses = 7;
    // Pausing is what writes the file here; the text read on the next line is the result.
    runtime->SetPaused(true);
    const std::string saved = SaveText();
    StopGame(scene);
    EXPECT_EQ(SaveText(), saved);  // teardown saves the same profile again

    // Switching to English before the second start means that finding German chosen afterwards can
    // only be the work of the load.
    Engine::Localization::ChooseLocale({"en"});
    scene = StartGame();
    auto loaded = Current();
    EXPECT_NE(loaded, user);
    auto audio2 = loaded->GetComponent<AudioSettingsComponent>();
    EXPECT_FALSE(audio2->MasterState.Value());
    EXPECT_FLOAT_EQ(audio2->SfxVolume.Value(), 0.25f);
    EXPECT_EQ(audio2->MusicVolume.Value(), 0.1f + 0.2f);  // the same float, bit for bit
    EXPECT_TRUE(loaded->GetComponent<TestSwitchComponent>()->IsOn.Value());
    EXPECT_EQ(loaded->GetComponent<NicknameComponent>()->Nickname,
              std::optional<std::string>("Bob \"the\" \\ Berry"));
    EXPECT_EQ(loaded->GetComponent<LocalizationComponent>()->LocaleId.Code(), "de");
    ASSERT_NE(Engine::Localization::ChosenLocale(), nullptr);
    EXPECT_EQ(Engine::Localization::ChosenLocale()->key.Code(), "de");
    // The default badge, then the saved hat with its counter.
    auto items = loaded->GetComponent<Inventory>()->Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->GetId(), Id("00000000-0000-4000-8000-00000000b001"));
    EXPECT_EQ(std::static_pointer_cast<TestItem>(items[1])->uses, 7);
    // Loaded is the strictest outcome: a component that kept its fresh values or was applied only
    // in part would fail here, even if the values checked above happened to match.
    for (const auto& outcome : loaded->LastLoadOutcomes()) {
        EXPECT_EQ(outcome.kind, ComponentLoadOutcome::Kind::Loaded);
    }
    StopGame(scene);
    Engine::Localization::SetOfferedLocales({{{"en"}, "English"}});
}

TEST_F(ProfileTest, PauseSavesAndResumeDoesNot) {
    auto* scene = StartGame();
    // Starting the game alone must not write a file, otherwise the checks after the pause would
    // prove nothing.
    EXPECT_FALSE(Engine::FileExists(SavePath()));
    runtime->SetPaused(true);
    EXPECT_TRUE(Engine::FileExists(SavePath()));
    // The file is deleted between steps so that its presence or absence afterwards speaks only for
    // the step just taken.
    std::filesystem::remove(SavePath());
    runtime->SetPaused(false);
    EXPECT_FALSE(Engine::FileExists(SavePath()));
    // Quit has to save by itself; the check comes before StopGame, which saves as well and would
    // hide a missing write.
    runtime->Quit();
    EXPECT_TRUE(Engine::FileExists(SavePath()));
    StopGame(scene);
}

// The name becomes the suffix of the test's name, so it must be unique in the suite and made of
// letters and digits. The logged text is a fragment to look for, not the whole line.
struct BrokenCase {
    const char* name;
    std::string text;
    const char* logged;
};

// GoogleTest finds this overload through the argument's namespace and uses it in its reports.
// Without it the parameter would be dumped in a default form; the TooBig text alone is over eight
// million bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

class BrokenSaves : public Testing::ProfileFixture,
                    public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSaves, KeepTheFreshProfileAndTheOldFileAside) {
    WriteSave(GetParam().text);
    auto* scene = StartGame();
    // Depending on the case the failure is logged as an exception or as a plain error, and either
    // level will do as long as the fragment is there.
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Exception, GetParam().logged) ||
                log.Sink().Contains(Engine::LogLevel::Error, GetParam().logged))
        << GetParam().logged;
    EXPECT_FALSE(Current()->GetComponent<TestSwitchComponent>()->IsOn.Value());
    StopGame(scene);  // saves the fresh profile
    // The old file is checked only after StopGame, because it is the teardown's save that replaces
    // main.save. The copy must equal the original text in full.
    EXPECT_EQ(Engine::ReadAllText(SavePath() + ".unreadable"), GetParam().text);
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Warning, "main.save.unreadable"));
    EXPECT_NE(SaveText(), GetParam().text);

    // A second bad file goes beside the first, not over it.
    WriteSave(GetParam().text);
    // The main file is bad again while .unreadable already exists, so the next free name, with .1
    // added, must be taken.
    StopGame(StartGame());
    EXPECT_TRUE(Engine::FileExists(SavePath() + ".unreadable.1"));
}

INSTANTIATE_TEST_SUITE_P(
    Profile, BrokenSaves,
    ::testing::Values(
        BrokenCase{"EmptyObject", "{}", "Ids mismatch"},
        BrokenCase{"Malformed", "{\"id\":{\"_guid\":", "the text ends"},
        BrokenCase{"NotJson", "garbage", "unexpected character"},
        BrokenCase{
            "OtherProfile",
            R"({"id":{"_guid":"someone-else"},"payload":{"_items":["{\"componentStates\":[]}"]}})",
            "Ids mismatch"},
        BrokenCase{
            "BadProfileText",
            R"({"id":{"_guid":"00000000-0000-4000-8000-00000000c001"},"payload":{"_items":["{nope"]}})",
            "the profile's record"},
        BrokenCase{
            "NoProfileText",
            R"({"id":{"_guid":"00000000-0000-4000-8000-00000000c001"},"payload":{"_items":[]}})",
            "main.save, at payload._items (empty or missing): IndexOutOfRange"},
        // One byte over the limit, refused before it is parsed.
        BrokenCase{"TooBig", std::string(Zembrin::Tessel::StateSaver::MaxStateBytes + 1, ' '),
                   "bytes, more than a save may hold (8388608 bytes): it is not read"}),
    [](const auto& info) { return std::string(info.param.name); });

// Wraps entries in a save that carries the test profile's own Id, so it gets past the check that
// the OtherProfile case fails. Callers put the commas between entries themselves.
std::string SaveWith(const std::string& componentStates) {
    return Testing::SaveOf("00000000-0000-4000-8000-00000000c001", componentStates);
}

// The record is passed as raw text and need not be valid JSON: several cases use a bare "x" to
// make a single entry fail.
std::string Entry(const char* id, const std::string& record) {
    return Testing::EntryOf(id, record);
}

TEST_F(ProfileTest, ComponentsLoadAfterWhatTheyRequireAndUnknownEntriesAreDropped) {
    // The nickname (which requires the switch) comes before the switch; an
    // entry of a component the profile no longer has is in between.
    WriteSave(SaveWith(Entry("00000000-0000-4000-8000-00000000a004", R"({"nickname":"Ann"})") +
                       "," + Entry("retired-component", R"({"x":1})") + "," +
                       Entry("00000000-0000-4000-8000-00000000a002", R"({"IsOn":true})")));
    auto* scene = StartGame();
    auto user = Current();
    EXPECT_EQ(user->GetComponent<NicknameComponent>()->Nickname, std::optional<std::string>("Ann"));
    EXPECT_TRUE(user->GetComponent<TestSwitchComponent>()->IsOn.Value());
    const auto& outcomes = user->LastLoadOutcomes();
    // There is one outcome per component of the profile, in creator order, not one per entry in
    // the file: five here, although the file has three entries and only two of them match.
    ASSERT_EQ(outcomes.size(), 5u);
    // The audio settings have no entry in this file. That counts as keeping the fresh values, not
    // as lost data, as the LastLoadLostData check below confirms.
    EXPECT_EQ(outcomes[0].kind, ComponentLoadOutcome::Kind::KeptFresh);
    EXPECT_EQ(outcomes[1].kind, ComponentLoadOutcome::Kind::Loaded);
    EXPECT_EQ(outcomes[3].kind, ComponentLoadOutcome::Kind::Loaded);
    // The nickname requires the switch: applied after it, whatever the file's order.
    EXPECT_GT(outcomes[3].order, outcomes[1].order);
    EXPECT_FALSE(user->LastLoadLostData());
    // A retired component's entry is meant to go: one warning, nothing kept aside.
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Warning,
                               "The save, at payload._items[0]: the profile's record: at "
                               "$.componentStates[1]: retired-component names no component of "
                               "the profile; it is ignored"),
              1u);
    EXPECT_EQ(user->LastLoadNotes().size(), 1u);
    StopGame(scene);
    // The teardown's save is built from the live profile, so an entry that matched no component is
    // not carried over into the new file.
    EXPECT_EQ(SaveText().find("retired-component"), std::string::npos);
    EXPECT_FALSE(Engine::FileExists(SavePath() + ".unreadable"));
}

// One entry of the small profile goes wrong; the switch entry beside it is good.
struct DamagedCase {
    const char* name;
    std::string entry;
    // The number is a position in creator order: 0 is audio, 1 the switch, 3 the nickname and 4
    // the inventory.
    int component;  // whose outcome shows it, or -1 for the profile's record
    // Compared only when the component number is zero or more. Rows with -1 are checked by the
    // count of load problems instead.
    ComponentLoadOutcome::Kind kind;
    const char* logged;  // the line, with the component and the place
    Engine::LogLevel level = Engine::LogLevel::Error;
    // What the profile holds once loaded.
    std::function<void(User&)> holds = [](User&) {};
};

// Keeps reports short here too, since one entry holds about a megabyte of text.
void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedEntries : public Testing::ProfileFixture,
                       public ::testing::WithParamInterface<DamagedCase> {};

// What cannot be applied as it stands is logged with its place; everything
// else loads; the player's file is kept aside before the first save
// replaces it.
TEST_P(DamagedEntries, LoadTheRestAndKeepThePlayersFileAside) {
    // The damaged entry goes first, which is why the expected messages say componentStates[0]. It
    // also means a failure there must not stop the good switch entry after it.
    const std::string save = SaveWith(
        GetParam().entry + "," + Entry("00000000-0000-4000-8000-00000000a002", R"({"IsOn":true})"));
    WriteSave(save);
    auto* scene = StartGame();
    auto user = Current();
    EXPECT_TRUE(user->GetComponent<TestSwitchComponent>()->IsOn.Value());
    if (GetParam().component >= 0) {
        EXPECT_EQ(user->LastLoadOutcomes()[static_cast<size_t>(GetParam().component)].kind,
                  GetParam().kind);
    } else {
        // An entry that cannot be read as a component record has no component outcome to show it,
        // so the problem is listed for the profile as a whole.
        EXPECT_EQ(user->LastLoadProblems().size(), 1u);
    }
    EXPECT_TRUE(log.Sink().Contains(GetParam().level, GetParam().logged)) << GetParam().logged;
    GetParam().holds(*user);
    StopGame(scene);
    EXPECT_EQ(Engine::ReadAllText(SavePath() + ".unreadable"), save);
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Warning, "main.save.unreadable"));
    EXPECT_NE(SaveText(), save);
    // The next start loads what was saved, whole: nothing more is kept aside.
    StopGame(StartGame());
    EXPECT_FALSE(Engine::FileExists(SavePath() + ".unreadable.1"));
}

// The audio record with every key, its master volume as given.
std::string AudioWithMasterVolume(const char* volume) {
    // The volume is inserted as raw JSON, so a caller wanting a string must supply the quotes. All
    // other keys are present and valid, leaving the volume as the only possible defect.
    return std::string(R"({"masterVolume":)") + volume +
           R"(,"masterState":true,"sfxVolume":0.5,"sfxState":true,"musicVolume":0.5,"musicState":true})";
}

// The count is of copies, not bytes. The letter used below takes two bytes in UTF-8, so 512 * 1024
// copies make 1,048,576 bytes, still under the size limit for a save.
std::string Repeated(const char* text, size_t times) {
    std::string repeated;
    for (size_t i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

void HoldsMasterVolume(User& user, float volume) {
    EXPECT_EQ(user.GetComponent<AudioSettingsComponent>()->MasterVolume.Value(), volume);
}

// Two repairs are told apart here: a number out of range is moved to the nearer bound, 5 to 1 and
// -1 to 0, while something that is no number leaves the old value. As the fresh master volume is
// already 1, the negative case is the one that proves the clamping.
INSTANTIATE_TEST_SUITE_P(
    Profile, DamagedEntries,
    ::testing::Values(
        DamagedCase{"WrongType",
                    Entry("00000000-0000-4000-8000-00000000a001",
                          R"({"masterVolume":"loud","masterState":false})"),
                    0, ComponentLoadOutcome::Kind::LoadedInPart,
                    "components/Audio.json, at componentStates[0].payload._items[0]: the audio "
                    "settings: at $.masterVolume: expected a number, found a string; left as it "
                    "was before the load",
                    Engine::LogLevel::Error,
                    [](User& user) {
                        // The unusable volume stays at its fresh 1, while masterState from the
                        // same record still becomes false: fields are applied one by one.
                        HoldsMasterVolume(user, 1.0f);
                        EXPECT_FALSE(
                            user.GetComponent<AudioSettingsComponent>()->MasterState.Value());
                    }},
        // Nothing in it: what a fresh profile has stays, the file is kept.
        DamagedCase{"EmptyRecord", Entry("00000000-0000-4000-8000-00000000a001", "{}"), 0,
                    ComponentLoadOutcome::Kind::LoadedInPart,
                    R"(the audio settings: at $: "masterVolume", "masterState", "sfxVolume", )"
                    R"("sfxState", "musicVolume" and "musicState" are missing; left as it was )"
                    "before the load",
                    Engine::LogLevel::Error,
                    [](User& user) {
                        EXPECT_EQ(user.GetComponent<AudioSettingsComponent>()->MusicVolume.Value(),
                                  0.5f);
                    }},
        DamagedCase{"VolumeOverOne",
                    Entry("00000000-0000-4000-8000-00000000a001", AudioWithMasterVolume("5")), 0,
                    ComponentLoadOutcome::Kind::LoadedInPart,
                    "the audio settings: at $.masterVolume: 5 is outside 0 to 1; it is set to 1",
                    Engine::LogLevel::Warning, [](User& user) { HoldsMasterVolume(user, 1.0f); }},
        DamagedCase{"NegativeVolume",
                    Entry("00000000-0000-4000-8000-00000000a001", AudioWithMasterVolume("-1")), 0,
                    ComponentLoadOutcome::Kind::LoadedInPart,
                    "the audio settings: at $.masterVolume: -1 is outside 0 to 1; it is set to 0",
                    Engine::LogLevel::Warning, [](User& user) { HoldsMasterVolume(user, 0.0f); }},
        DamagedCase{"VolumeThatIsNoNumber",
                    Entry("00000000-0000-4000-8000-00000000a001", AudioWithMasterVolume("\"NaN\"")),
                    0, ComponentLoadOutcome::Kind::LoadedInPart,
                    "the audio settings: at $.masterVolume: a volume that is no number; it stays 1",
                    Engine::LogLevel::Warning, [](User& user) { HoldsMasterVolume(user, 1.0f); }},
        // A megabyte of two-byte letters, cut by letters, none split.
        DamagedCase{"NicknameOfAMegabyte",
                    Entry("00000000-0000-4000-8000-00000000a004",
                          R"({"nickname":")" + Repeated("\u00e9", 512 * 1024) + R"("})"),
                    3, ComponentLoadOutcome::Kind::LoadedInPart,
                    "the nickname: at $.nickname: 524288 characters, more than a nickname may "
                    "have (32); it is cut to its first 32",
                    Engine::LogLevel::Warning,
                    [](User& user) {
                        // The limit counts characters, so 32 letters remain, which is 64 bytes.
                        // Cutting at 32 bytes would have left only 16.
                        EXPECT_EQ(user.GetComponent<NicknameComponent>()->Nickname,
                                  std::optional<std::string>(Repeated("\u00e9", 32)));
                    }},
        DamagedCase{
            "EmptyItems",
            R"({"id":{"_guid":"00000000-0000-4000-8000-00000000a001"},"payload":{"_items":[]}})", 0,
            ComponentLoadOutcome::Kind::Failed,
            "components/Audio.json, at componentStates[0].payload._items (empty or "
            "missing): IndexOutOfRange"},
        DamagedCase{"MissingItems",
                    R"({"id":{"_guid":"00000000-0000-4000-8000-00000000a001"},"payload":{}})", -1,
                    ComponentLoadOutcome::Kind::KeptFresh,
                    "The save, at payload._items[0]: the profile's record: at "
                    "$.componentStates[0].payload: \"_items\" is missing; that record is left out"},
        DamagedCase{"MissingPayload", R"({"id":{"_guid":"00000000-0000-4000-8000-00000000a001"}})",
                    -1, ComponentLoadOutcome::Kind::KeptFresh,
                    "The save, at payload._items[0]: the profile's record: at "
                    "$.componentStates[0]: \"payload\" is missing; that record is left out"},
        DamagedCase{"UnreadableEntry", R"({"id":5})", -1, ComponentLoadOutcome::Kind::KeptFresh,
                    "The save, at payload._items[0]: the profile's record: at "
                    "$.componentStates[0].id: expected an object"},
        DamagedCase{
            "OneBadItem",
            Entry("00000000-0000-4000-8000-00000000a005",
                  R"({"itemStates":[)" + Entry("00000000-0000-4000-8000-00000000b002", "x") + "]}"),
            4, ComponentLoadOutcome::Kind::LoadedInPart,
            "components/Inventory.json, at componentStates[0].payload._items[0]: the "
            "inventory: at $.itemStates[0]: std::exception"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, AComponentWhoseRequirementNeverLoadsIsStillApplied) {
    // No switch entry: the nickname's requirement never loads.
    WriteSave(SaveWith(Entry("00000000-0000-4000-8000-00000000a004", R"({"nickname":"Lone"})")));
    auto* scene = StartGame();
    // A missing requirement delays a component but does not block it: the nickname is applied all
    // the same, with a warning.
    EXPECT_EQ(Current()->GetComponent<NicknameComponent>()->Nickname,
              std::optional<std::string>("Lone"));
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Warning, "never loaded"));
    StopGame(scene);
}

TEST_F(ProfileTest, AFailedWriteLeavesTheOldFileWhole) {
    WriteSave(SaveWith(Entry("00000000-0000-4000-8000-00000000a002", R"({"IsOn":true})")));
    const std::string before = SaveText();
    auto* scene = StartGame();
    // A directory now occupies the path of the temporary file. The new text goes there first, so
    // the failure happens before main.save is touched.
    std::filesystem::create_directories(SavePath() + ".tmp");  // the write cannot start
    runtime->SetPaused(true);
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Error, "main.save.tmp"));
    EXPECT_EQ(SaveText(), before);
    // The directory must go before StopGame, since the teardown saves again and would meet the
    // same obstacle.
    std::filesystem::remove_all(SavePath() + ".tmp");
    StopGame(scene);
}

TEST_F(ProfileTest, SettingsLoadRaisesTheirEvents) {
    auto* scene = StartGame();
    auto audio = Current()->GetComponent<AudioSettingsComponent>();
    // Same values as the defaults: the load sets but changes nothing.
    int sets = 0, changes = 0;
    auto onSet = Engine::Delegate<bool>::Kept([&](bool) { ++sets; });
    auto onChange = Engine::Delegate<bool>::Kept([&](bool) { ++changes; });
    audio->MasterState.ValueSet() += onSet;
    audio->MasterState.ValueChanged() += onChange;
    AudioSettingsState state;
    // Copy fills the record from the component and Paste writes it back. The first Paste assigns
    // true over true, giving one set and no change; the second assigns false, giving two sets and
    // one change.
    state.Copy(*audio);
    state.Paste(*audio, nullptr);
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(changes, 0);
    state.masterState = false;
    state.Paste(*audio, nullptr);
    EXPECT_EQ(sets, 2);
    EXPECT_EQ(changes, 1);
    StopGame(scene);
}

TEST_F(ProfileTest, AnUnavailableLocaleIsRememberedWithoutFailing) {
    WriteSave(
        SaveWith(Entry("00000000-0000-4000-8000-00000000a003", R"({"LocaleId":{"m_Code":"xx"}})")));
    // English is chosen before the start, so the checks can show both halves: "xx" is kept as the
    // player's preference, while the locale in use stays as it was.
    Engine::Localization::ChooseLocale({"en"});
    auto* scene = StartGame();
    EXPECT_EQ(Current()->GetComponent<LocalizationComponent>()->LocaleId.Code(), "xx");
    EXPECT_EQ(Engine::Localization::ChosenLocale()->key.Code(), "en");
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Error), 0u);
    StopGame(scene);
}

TEST_F(ProfileTest, InventoryItemsLoadOneByOne) {
    // The default badge's counter is not a number; the hat beside it is fine.
    WriteSave(
        SaveWith(Entry("00000000-0000-4000-8000-00000000a005",
                       R"({"itemStates":[)" + Entry("00000000-0000-4000-8000-00000000b001", "x") +
                           "," + Entry("00000000-0000-4000-8000-00000000b002", "4") + "]}")));
    auto* scene = StartGame();
    auto items = Current()->GetComponent<Inventory>()->Items();
    // Two items, not three: the saved badge state is applied to the badge that the fresh inventory
    // already has instead of adding another.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(std::static_pointer_cast<TestItem>(items[0])->uses, 0);
    EXPECT_EQ(std::static_pointer_cast<TestItem>(items[1])->uses, 4);
    StopGame(scene);
}

TEST_F(ProfileTest, AComponentKeepsItsOldProfileWithoutKeepingItForEver) {
    auto audio = Current()->GetComponent<AudioSettingsComponent>();
    // A weak pointer observes the old profile without keeping it alive, so the expired() checks
    // depend only on the other holders.
    std::weak_ptr<User> old = Current();
    // Once the carrier lets go, audio is the last thing holding the old profile. The lock() calls
    // below make temporary owners that are gone at the end of each statement.
    Carrier().Reset();
    // Whoever kept a component of the old profile keeps the old profile.
    ASSERT_FALSE(old.expired());
    EXPECT_EQ(audio->GetUser(), old.lock());
    EXPECT_EQ(old.lock()->GetComponent<AudioSettingsComponent>(), audio);
    EXPECT_NE(Current(), old.lock());
    auto components = old.lock()->Components();
    audio.reset();
    EXPECT_FALSE(old.expired());  // the list holds it too
    components.clear();
    EXPECT_TRUE(old.expired());  // and nothing else: no cycle
}

TEST_F(ProfileTest, InventoryRules) {
    auto inventory = Current()->GetComponent<Inventory>();
    auto* hat = database.Load<Creator>("items/Hat.json");
    int changed = 0;
    // Counts the notifications. Only the two successful adds and the one successful removal may
    // raise it; the three refused calls must not, which gives the 3 checked below.
    inventory->Changed() += Engine::Delegate<>::Kept([&] { ++changed; });
    auto first = inventory->Add(*hat);
    try {
        inventory->Add(*hat);  // items are exclusive here
        FAIL();
    } catch (const Engine::OperationCancelled& e) {
        EXPECT_STREQ(e.what(), "Item Id is contained in inventory");
    }
    try {
        inventory->Add(first);
        FAIL();
    } catch (const Engine::OperationCancelled& e) {
        EXPECT_STREQ(e.what(), "Item is already in inventory");
    }
    auto second = hat->Create();
    // Adding through a creator refuses an Id that is already present, whereas adding a ready-made
    // object refuses only that same object. So two hats with equal Ids can coexist this way.
    inventory->Add(second);  // an object of its own: allowed
    inventory->Remove(hat->GetId());
    ASSERT_EQ(inventory->Items().size(), 1u);
    EXPECT_EQ(inventory->Items()[0], second);  // only the first with that Id went
    try {
        // This overload looks for the object itself, not its Id. The second hat still has the same
        // Id, yet the first is reported as absent.
        inventory->Remove(first.get());
        FAIL();
    } catch (const Engine::OperationCancelled& e) {
        EXPECT_STREQ(e.what(), "Item is not in inventory");
    }
    EXPECT_EQ(changed, 3);
    auto none = inventory->ProcessQuery(GenericTypeQuery<NullableItemResponse<User>, User>());
    EXPECT_FALSE(none.ResultWasSet);
}

TEST_F(ProfileTest, InventoryLoadDropsItemsTheTableNoLongerLists) {
    // The unlisted item comes first and the two counters differ, 1 and 4. If dropping it shifted
    // the states by one place, the hat would end up with the wrong number.
    const std::string inventoryRecord = R"({"itemStates":[)" +
                                        Entry("00000000-0000-4000-8000-00000000b003", "1") + "," +
                                        Entry("00000000-0000-4000-8000-00000000b002", "4") + "]}";
    WriteSave(SaveWith(Entry("00000000-0000-4000-8000-00000000a005", inventoryRecord)));
    auto* scene = StartGame();
    auto items = Current()->GetComponent<Inventory>()->Items();
    ASSERT_EQ(items.size(), 2u);  // the default badge and the hat; the retired one is gone
    EXPECT_EQ(items[1]->GetId(), Id("00000000-0000-4000-8000-00000000b002"));
    EXPECT_EQ(std::static_pointer_cast<TestItem>(items[1])->uses, 4);
    StopGame(scene);
}

}  // namespace
