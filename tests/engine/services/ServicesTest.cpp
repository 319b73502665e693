// The animator's parameters, haptics, the preferences store and the device id.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/objects/SceneObject.h"
#include "engine/objects/Transform.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "engine/services/Haptics.h"
#include "engine/services/Preferences.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/ScratchFolder.h"

namespace {

// Preferences, the device id and the data folder are reached through static calls, so what one
// test leaves behind would be seen by the next. The fixture gives each test a scratch folder that
// does not exist yet and makes both services forget what they hold in memory.
class ServicesTest : public Testing::EngineFixture {
protected:
    ServicesTest() {
        folder = Testing::ScratchFolder("services");
        // Cleared before use as well as after, since a run that was cut short never reaches the
        // destructor and would leave its preferences and device id to be found here.
        std::filesystem::remove_all(folder);
        Engine::Application::SetDataFolder(folder.string());
        Engine::Preferences::Reload();
        Engine::Device::ForgetCachedIdentifier();
    }
    ~ServicesTest() override {
        Engine::Preferences::Reload();
        Engine::Device::ForgetCachedIdentifier();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

// A parameter has to be listed in `parameters` before it can be set. Setting any other name stores
// nothing, so it goes on reading as 0.
TEST_F(ServicesTest, AnimatorKeepsItsParametersAndWarnsOnceAboutOthers) {
    auto* animator = Engine::SceneObject::Create("body")->AddComponent<Engine::Animator>();
    animator->parameters = {{"Velocity", 0.0f}};
    animator->SetParameter("Velocity", 0.8f);
    EXPECT_FLOAT_EQ(animator->Parameter("Velocity"), 0.8f);
    // Game code sets parameters every frame, so a wrong name must not fill the log: thirty calls,
    // and the read after them, add up to one warning.
    for (int frame = 0; frame < 30; ++frame) {
        animator->SetParameter("Speed", 1.0f);
    }
    EXPECT_FLOAT_EQ(animator->Parameter("Speed"), 0.0f);
    EXPECT_EQ(log.Sink().Count(Engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Warning, "\"Speed\""));
}

// WalkCycle reads "Velocity" from the animator on the parent and moves only the model below it.
// The model's offset of 0.5 is its rest pose, set before the component is added, and the bounce is
// measured from there.
TEST_F(ServicesTest, AWalkCycleMovesWithTheVelocityAndSettlesAtRest) {
    auto* body = Engine::SceneObject::Create("body");
    auto* animator = body->AddComponent<Engine::Animator>();
    animator->parameters = {{"Velocity", 0.0f}};
    auto* model = Engine::SceneObject::Create("model", body->GetTransform());
    model->GetTransform()->SetLocalPosition({0, 0.5f, 0});
    auto* walk = model->AddComponent<Engine::WalkCycle>();
    walk->animator = animator;
    Frames(10);
    EXPECT_EQ(model->GetTransform()->LocalPosition(), Engine::Vector3(0, 0.5f, 0));  // standing

    animator->SetParameter("Velocity", 1.0f);
    float highest = 0.0f;
    // The lift rises and falls with each step, so the last frame alone could catch it at any
    // height. The loop keeps the peak over 60 frames, which also gives the weight time to reach 1.
    for (int i = 0; i < 60; ++i) {
        Frame();
        highest = std::max(highest, model->GetTransform()->LocalPosition().y - 0.5f);
    }
    EXPECT_NEAR(walk->Weight(), 1.0f, 0.01f);
    EXPECT_NEAR(highest, walk->bounce, 0.01f);  // each step lifts it by the bounce

    animator->SetParameter("Velocity", 0.0f);
    Frames(90);
    // The weight has to come all the way down to zero and not just close to it, because the pose
    // checks that follow are exact.
    EXPECT_FLOAT_EQ(walk->Weight(), 0.0f);
    EXPECT_EQ(model->GetTransform()->LocalPosition(), Engine::Vector3(0, 0.5f, 0));
    EXPECT_EQ(model->GetTransform()->LocalRotation(), Engine::Quaternion(1, 0, 0, 0));
    // Standing moves nothing and tells no one; moved by something else, it
    // is put back at rest.
    const uint64_t settled = model->GetTransform()->WorldVersion();
    Frames(10);
    EXPECT_EQ(model->GetTransform()->WorldVersion(), settled);
    model->GetTransform()->SetLocalPosition({0, 2, 0});
    // One frame is enough: the height goes from 2 straight back to 0.5 with no easing.
    Frame();
    EXPECT_EQ(model->GetTransform()->LocalPosition(), Engine::Vector3(0, 0.5f, 0));
}

TEST_F(ServicesTest, HapticsAreRecordedInOrderAndSilentWithoutADevice) {
    Engine::Haptics::SetBackend(nullptr);
    Engine::Haptics::LightImpact();  // nothing to do, and no failure
    // The test keeps its own shared pointer, so it can still read the pulses after handing the
    // recorder to Haptics.
    auto recorder = std::make_shared<Engine::RecordingHaptics>();
    Engine::Haptics::SetBackend(recorder);
    Engine::Haptics::LightImpact();
    Engine::Haptics::MediumImpact();
    Engine::Haptics::LightImpact();
    EXPECT_EQ(recorder->pulses, (std::vector<Engine::HapticPulse>{Engine::HapticPulse::Light,
                                                                  Engine::HapticPulse::Medium,
                                                                  Engine::HapticPulse::Light}));
    // Switched off, pulses go nowhere until it is on again.
    Engine::Haptics::SetEnabled(false);
    Engine::Haptics::MediumImpact();
    Engine::Haptics::SetEnabled(true);
    Engine::Haptics::LightImpact();
    // Three pulses from before the switch and one after it. The pulse sent while haptics were off
    // is dropped, not saved up, or there would be five.
    EXPECT_EQ(recorder->pulses.size(), 4u);
    Engine::Haptics::SetBackend(nullptr);
}

// Values are written, saved, and then read again after Reload, so the later checks see what the
// file holds and not what was left in memory.
TEST_F(ServicesTest, PreferencesSurviveARestartOfTheStore) {
    EXPECT_FALSE(Engine::Preferences::Has("session_count"));
    EXPECT_EQ(Engine::Preferences::GetInt("session_count", -1), -1);
    Engine::Preferences::SetInt("session_count", 3);
    Engine::Preferences::SetFloat("volume", 0.1f + 0.2f);
    // The quotes inside the name must be escaped in the JSON text, or the file would not parse
    // when it is loaded again.
    Engine::Preferences::SetString("name", "Ann \"B\"");
    Engine::Preferences::SetInt("gone", 1);
    Engine::Preferences::Remove("gone");
    ASSERT_TRUE(Engine::Preferences::Save());
    EXPECT_FALSE(Engine::FileExists((folder / "preferences.json.tmp").string()));

    Engine::Preferences::Reload();
    EXPECT_EQ(Engine::Preferences::GetInt("session_count"), 3);
    // Compared with EXPECT_EQ and not EXPECT_FLOAT_EQ: the float must come back from its text form
    // bit for bit.
    EXPECT_EQ(Engine::Preferences::GetFloat("volume"), 0.1f + 0.2f);
    EXPECT_EQ(Engine::Preferences::GetString("name"), "Ann \"B\"");
    EXPECT_FALSE(Engine::Preferences::Has("gone"));
    // A key of another kind reads as the fallback.
    EXPECT_EQ(Engine::Preferences::GetInt("name", 7), 7);
}

TEST_F(ServicesTest, ABrokenPreferencesFileStartsOverWithAnError) {
    // The fixture deleted the folder, so it has to be made before a file can be put in it.
    std::filesystem::create_directories(folder);
    // This is written after the fixture's Reload and is still the file that gets read, so the
    // store loads on first use and not inside Reload.
    Engine::WriteAllTextAtomic((folder / "preferences.json").string(), "{not json");
    EXPECT_EQ(Engine::Preferences::GetInt("session_count", 5), 5);
    EXPECT_TRUE(log.Sink().Contains(Engine::LogLevel::Error, "preferences.json"));
}

TEST_F(ServicesTest, TheDeviceIdentifierIsMadeOnceAndKept) {
    const std::string first = Engine::Device::UniqueId();
    EXPECT_EQ(first.size(), 32u);
    // With the cached copy gone, the same id can only come from the "device-id" file in the data
    // folder. Further down both the file and the cached copy are removed, and only then is a new
    // id made.
    Engine::Device::ForgetCachedIdentifier();
    EXPECT_EQ(Engine::Device::UniqueId(), first);
    std::filesystem::remove(folder / "device-id");
    Engine::Device::ForgetCachedIdentifier();
    EXPECT_NE(Engine::Device::UniqueId(), first);
}

}  // namespace

#include "engine/services/Audio.h"

namespace {

// The backend, the clip root and the mute switch are static too, so a test that installs a
// recorder takes it out again at its end.
class AudioTest : public Testing::EngineFixture {};

TEST_F(AudioTest, SilentSoundsStillPlayForTheirLength) {
    Engine::Audio::SetBackend(nullptr);
    Engine::Audio::SetClipRoot(BRAMBLEWICK_ASSETS_DIR);
    // ClipLength is given a full path here, while a SoundSource names its clip relative to the
    // clip root. A file that cannot be read has a length of 0.
    const float length =
        Engine::Audio::ClipLength(std::string(BRAMBLEWICK_ASSETS_DIR) + "/sounds/coin.wav");
    EXPECT_NEAR(length, 0.4f, 0.01f);
    EXPECT_EQ(Engine::Audio::ClipLength("/nowhere.wav"), 0.0f);

    auto* source = Engine::SceneObject::Create("coins")->AddComponent<Engine::SoundSource>();
    source->clip = "sounds/coin.wav";
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    // 20 frames of 0.01 s make 0.2 s, inside the clip's 0.4 s. The 25 that follow bring it to 0.45
    // s, just past the end.
    Frames(20, 0.01f);
    EXPECT_TRUE(source->IsPlaying());
    Frames(25, 0.01f);
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
}

// A sound that plays once is lost when it is asked for while muted. Turning the sound on does not
// bring it back, so the recorder hears only the second Play.
TEST_F(AudioTest, AMutedGameStartsNoSound) {
    auto recorder = std::make_shared<Engine::RecordingAudio>();
    Engine::Audio::SetBackend(recorder);
    auto* source = Engine::SceneObject::Create("click")->AddComponent<Engine::SoundSource>();
    source->clip = "sounds/click.wav";
    Engine::Audio::SetMuted(true);
    source->Play();
    Engine::Audio::SetMuted(false);
    source->Play();
    EXPECT_EQ(recorder->played, (std::vector<std::string>{"sounds/click.wav"}));
    Engine::Audio::SetBackend(nullptr);
}

TEST_F(AudioTest, ARepeatingSoundFollowsTheSoundSwitch) {
    auto recorder = std::make_shared<Engine::RecordingAudio>();
    Engine::Audio::SetBackend(recorder);
    auto make = [](const char* name) {
        auto* source = Engine::SceneObject::Create(name)->AddComponent<Engine::SoundSource>();
        source->clip = std::string("sounds/") + name + ".wav";
        source->repeat = true;
        return source;
    };
    // `repeating` holds the loops sounding at this moment, while `played` keeps every start, so
    // the two answer different questions below.
    auto heard = [&] {
        std::vector<std::string> clips;
        for (const auto& [handle, clip] : recorder->repeating) {
            clips.push_back(clip);
        }
        return clips;
    };
    Engine::SoundSource* ambient = make("ambient");
    Engine::SoundSource* wind = make("wind");
    Engine::SoundSource* rain = make("rain");
    ambient->Play();
    ambient->Play();  // already heard: not a second time over itself
    EXPECT_EQ(heard(), (std::vector<std::string>{"sounds/ambient.wav"}));

    Engine::Audio::SetMuted(true);
    wind->Play();  // asked for while muted: waits for the switch
    rain->Play();
    EXPECT_TRUE(heard().empty());
    // A muted loop reports that it is not playing, yet its source remembers that it was asked for
    // and starts it again when the sound is back on.
    EXPECT_FALSE(ambient->IsPlaying());
    rain->Stop();  // no longer wanted: stays quiet
    // Destroyed while still waiting for the switch: unmuting must neither start its clip nor reach
    // for the component that is gone.
    Engine::Object::DestroyNow(wind->Owner());
    Engine::Audio::SetMuted(false);
    EXPECT_EQ(heard(), (std::vector<std::string>{"sounds/ambient.wav"}));
    EXPECT_TRUE(ambient->IsPlaying());

    ambient->Stop();
    // After Stop, switching the sound off and on must not revive the loop.
    Engine::Audio::SetMuted(true);
    Engine::Audio::SetMuted(false);
    EXPECT_TRUE(heard().empty());
    // Both starts are ambient's: the first Play and the return from mute. Wind and rain were never
    // started, and the second Play added nothing.
    EXPECT_EQ(recorder->played.size(), 2u);
    Engine::Audio::SetBackend(nullptr);
}

TEST_F(AudioTest, ASilentRepeatingSoundPlaysPastItsLengthUntilStopped) {
    Engine::Audio::SetBackend(nullptr);
    Engine::Audio::SetClipRoot(BRAMBLEWICK_ASSETS_DIR);
    auto* source = Engine::SceneObject::Create("loop")->AddComponent<Engine::SoundSource>();
    source->clip = "sounds/coin.wav";
    source->repeat = true;
    source->Play();
    Frames(100, 0.01f);  // well past the clip's 0.4 s
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
}

// A WAV file of silence: a format chunk, then a data chunk that says
// `claimed` bytes and holds `held`.
std::string Wav(uint16_t encoding, uint16_t channels, uint32_t rate, uint16_t bits,
                uint32_t claimed, size_t held) {
    // Writes the lowest byte first, as WAV requires, whatever the machine's own byte order. 88200
    // is 0x15888 and becomes 88 58 01 00.
    auto put = [](std::string& to, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            to += static_cast<char>((value >> (8 * i)) & 0xff);
        }
    };
    // A frame is one sample for every channel, in bytes: 2 channels of 16 bits give 4.
    const uint16_t frame = static_cast<uint16_t>(channels * bits / 8);
    std::string body = "WAVEfmt ";
    // The length of the format chunk's fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
    put(body, 16, 4);
    put(body, encoding, 2);
    put(body, channels, 2);
    put(body, rate, 4);
    put(body, rate * frame, 4);
    put(body, frame, 2);
    put(body, bits, 2);
    body += "data";
    put(body, claimed, 4);
    body += std::string(held, '\0');
    std::string file = "RIFF";
    // Counts the bytes really present after this field, which is 36 plus `held`. Only the data
    // chunk's own size can be made to disagree with the contents.
    put(file, static_cast<uint32_t>(body.size()), 4);
    return file + body;
}

// ReadClip returns nothing on success and a message on failure. The loop walks the sounds folder
// itself, so a newly added sound is checked without touching the test.
TEST_F(AudioTest, EveryGameSoundReadsAndADamagedOneSaysWhy) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(BRAMBLEWICK_ASSETS_DIR) + "/sounds")) {
        Engine::ClipSamples samples;
        EXPECT_EQ(Engine::Audio::ReadClip(Engine::ReadAllText(entry.path().string()), samples),
                  std::nullopt)
            << entry.path();
        EXPECT_GT(samples.Seconds(), 0.0f) << entry.path();
    }
    Engine::ClipSamples stereo;
    // One second of sound: 88200 bytes, at 4 bytes a frame and 22050 frames a second.
    ASSERT_EQ(Engine::Audio::ReadClip(Wav(1, 2, 22050, 16, 88200, 88200), stereo), std::nullopt);
    EXPECT_EQ(stereo.channels, 2);
    EXPECT_EQ(stereo.size, 88200u);
    EXPECT_FLOAT_EQ(stereo.Seconds(), 1.0f);

    struct Case {
        const char* name;
        std::string file;
        const char* why;
    };
    // Each row has one thing wrong, so the message can be tied to it: the 24-bit row holds 9
    // bytes, three whole frames, to keep its length valid. The first row passes its size of 16
    // because the text contains zero bytes and would otherwise end at the first. Cutting at 36
    // stops right before the "data" tag.
    const Case cases[] = {
        {"another kind of file", std::string("RIFF\x08\0\0\0AVI LIST", 16), "it is not a WAV file"},
        {"cut short", Wav(1, 1, 8000, 8, 1000, 10),
         "its \"data\" chunk says 1000 bytes and the file holds 10 after it"},
        {"compressed", Wav(2, 1, 8000, 8, 10, 10), "encoded (format 2)"},
        {"five channels", Wav(1, 5, 8000, 8, 10, 10), "5 channels"},
        {"24 bits", Wav(1, 1, 8000, 24, 9, 9), "24 bits a sample"},
        {"no sample rate", Wav(1, 1, 0, 8, 10, 10), "sample rate of 0"},
        {"no samples", Wav(1, 1, 8000, 8, 0, 0), "holds no samples"},
        {"half a frame", Wav(1, 1, 8000, 16, 3, 3), "end inside a frame of 2"},
        {"no data chunk", Wav(1, 1, 8000, 8, 10, 10).substr(0, 36), "no data chunk"},
    };
    for (const Case& c : cases) {
        Engine::ClipSamples samples;
        const auto why = Engine::Audio::ReadClip(c.file, samples);
        // An ASSERT, because the next check reads through `why`, which must hold a message.
        ASSERT_TRUE(why) << c.name;
        EXPECT_NE(why->find(c.why), std::string::npos) << c.name << ": " << *why;
        EXPECT_EQ(samples.data, nullptr) << c.name;
    }
}

}  // namespace
