// The audio engine on SDL2_mixer with real decoding (the dummy driver stands in for a sound card).
// The sounds are made here: WAV files written byte by byte, an MP3 encoded with lame or sox.
#include "engine/audio/audio_engine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/log.h"

namespace fs = std::filesystem;
using twig::AudioEngine;
using twig::AudioEvent;
using twig::Files;

namespace {

// Low byte first, as WAV files store their numbers, whatever the byte order of the machine.
void put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>(v >> 8);
}
void put32(std::string& s, uint32_t v) {
    put16(s, static_cast<uint16_t>(v & 0xffff));
    put16(s, static_cast<uint16_t>(v >> 16));
}

// 16-bit mono PCM sine.
void writeWav(const std::string& path, double seconds, double hz, int rate = 22050) {
    // The fraction of a frame is dropped: 0.5 s at 22050 Hz gives 11025 frames, 0.15 s gives 3307.
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    std::string data;
    // The sample goes through int16_t first because converting a negative double straight to an
    // unsigned type is undefined. The peak of 8000 stays well inside the 16-bit range.
    for (uint32_t i = 0; i < frames; ++i)
        put16(data, static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * i / rate))));
    std::string wav = "RIFF";
    // The RIFF size counts everything after itself: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data header make 36, plus the samples. For tone.wav that is 36 + 22050 =
    // 22086.
    put32(wav, 36 + static_cast<uint32_t>(data.size()));
    wav += "WAVEfmt ";
    put32(wav, 16);
    put16(wav, 1);  // PCM
    put16(wav, 1);  // mono
    put32(wav, rate);
    // Bytes per second, then bytes per frame and bits per sample; with one 16-bit channel a frame
    // is 2 bytes, so these three must change together with the format.
    put32(wav, rate * 2);
    put16(wav, 2);
    put16(wav, 16);
    wav += "data";
    put32(wav, static_cast<uint32_t>(data.size()));
    wav += data;
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when the function returns.
    std::ofstream(path, std::ios::binary) << wav;
}

// The shell's exit status is 0 only when it finds the tool.
bool haveTool(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Waits (bounded) for the mixer to finish something; the mixer runs on its own thread in real time.
template <class Pred>
int waitUntil(Pred done, int maxSteps = 1000) {
    // Returns the number of 5 ms sleeps, 0 when the condition already holds. The default limit
    // gives at least 5 seconds. The count does not say whether the condition came true, so callers
    // check it again afterwards.
    int steps = 0;
    while (!done() && steps < maxSteps) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ++steps;
    }
    return steps;
}

// Gives each test its own directory of small sounds and collects the engine's events and log
// lines. The engine and the file search paths are shared by the whole process, so SetUp brings
// them to a known state and TearDown undoes what the test changed.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);  // ctest sets it; a bare run needs it too
        char tmpl[] = "/tmp/twig_audio_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        writeWav(dir_ + "/tone.wav", 0.5, 440);
        writeWav(dir_ + "/blip.wav", 0.02, 880);
        writeWav(dir_ + "/short.wav", 0.15, 660);
        std::ofstream(dir_ + "/broken.wav") << "this is not a sound file, only some words in it\n";
        savedPaths_ = Files::getInstance().getSearchPaths();
        // With this directory as the only search path, bare names resolve here, and "missing.wav"
        // is certain not to turn up somewhere else.
        Files::getInstance().setSearchPaths({dir_});

        // The reset and both volume calls come before the listener is added. Volume changes are
        // reported as events, so in the other order every test that counts events would start with
        // two extra.
        engine().end();
        engine().setBackgroundMusicVolume(1.0f);
        engine().setEffectsVolume(1.0f);
        listener_ = engine().addListener([this](const AudioEvent& e) { events_.push_back(e); });
        sink_ = twig::addLogSink([this](const std::string& tag, const std::string& line) {
            if (tag == "twig") lines_.push_back(line);
        });
    }
    // The listener and the log sink go first, because both hold a pointer to this fixture and must
    // not be called once it is gone. The remove_all overload with an error code keeps a failed
    // cleanup from throwing.
    void TearDown() override {
        engine().removeListener(listener_);
        twig::removeLogSink(sink_);
        engine().end();
        Files::getInstance().setSearchPaths(savedPaths_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    AudioEngine& engine() { return AudioEngine::getInstance(); }
    std::vector<std::string> linesMentioning(const std::string& word) const {
        std::vector<std::string> out;
        for (auto& l : lines_)
            if (l.find(word) != std::string::npos) out.push_back(l);
        return out;
    }

    std::string dir_;
    std::vector<std::string> savedPaths_;
    int listener_ = 0, sink_ = 0;
    std::vector<AudioEvent> events_;
    std::vector<std::string> lines_;
};

TEST_F(AudioTest, EachPlayGetsItsOwnIdAndStopEndsOnlyThatPlay) {
    // Both plays loop, so neither can end by itself during the test and only a stop explains a
    // change. Using the same file twice shows that ids belong to plays, not to files.
    unsigned a = engine().playEffect("tone.wav", true);
    unsigned b = engine().playEffect("tone.wav", true);
    ASSERT_TRUE(engine().isDeviceOpen());
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(engine().isEffectPlaying(a));
    EXPECT_TRUE(engine().isEffectPlaying(b));

    engine().stopEffect(a);
    EXPECT_FALSE(engine().isEffectPlaying(a));
    EXPECT_TRUE(engine().isEffectPlaying(b));

    // Stopping again, or an id never handed out, changes nothing.
    engine().stopEffect(a);
    engine().stopEffect(0);
    engine().stopEffect(b + 1000);
    EXPECT_TRUE(engine().isEffectPlaying(b));

    engine().stopAllEffects();
    EXPECT_FALSE(engine().isEffectPlaying(b));
}

// An id has to stay tied to its own play. If stopEffect went by the channel the play once had, the
// old blip id would silence whichever loop has taken that channel over.
TEST_F(AudioTest, StoppingAFinishedEffectLeavesTheNextPlayOnItsChannelAlone) {
    unsigned blip = engine().playEffect("blip.wav");
    ASSERT_NE(blip, 0u);
    waitUntil([&] { return !engine().isEffectPlaying(blip); });
    ASSERT_FALSE(engine().isEffectPlaying(blip)) << "a 20 ms effect should have ended";

    // These take the free channels from the lowest, so one of them reuses the blip's channel.
    std::vector<unsigned> loops;
    for (int i = 0; i < 4; ++i) loops.push_back(engine().playEffect("tone.wav", true));
    engine().stopEffect(blip);
    for (unsigned id : loops) EXPECT_TRUE(engine().isEffectPlaying(id)) << id;
}

// SDL_mixer starts with 8 mixing channels, so 40 loops at once need more than the default. All of
// them are checked after the last has started, which also shows that no later play took the
// channel of an earlier one.
TEST_F(AudioTest, MoreEffectsThanChannelsAllPlay) {
    std::vector<unsigned> ids;
    for (int i = 0; i < 40; ++i) ids.push_back(engine().playEffect("tone.wav", true));
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], 0u);
        EXPECT_TRUE(engine().isEffectPlaying(ids[i])) << i;
        for (size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]);
    }
}

TEST_F(AudioTest, MissingOrUndecodableFilesPlayNothingAndSaySoOnce) {
    struct Case {
        const char* file;
        bool music;
    };
    for (Case c : {Case{"missing.wav", false}, Case{"broken.wav", false}, Case{"missing.mp3", true},
                   Case{"broken.wav", true}}) {
        SCOPED_TRACE(std::string(c.file) + (c.music ? " as music" : " as effect"));
        // Each case starts with empty records, so the counts below belong to its own calls.
        events_.clear();
        lines_.clear();
        if (c.music) {
            engine().playBackgroundMusic(c.file, true);
            EXPECT_FALSE(engine().isBackgroundMusicPlaying());
        } else {
            EXPECT_EQ(engine().playEffect(c.file), 0u);
        }
        // A failed call still reports exactly one event, with ok false and id 0, and logs one line
        // that names the file.
        ASSERT_EQ(events_.size(), 1u);
        EXPECT_EQ(events_[0].kind, c.music ? AudioEvent::PlayMusic : AudioEvent::PlayEffect);
        EXPECT_EQ(events_[0].file, c.file);
        EXPECT_FALSE(events_[0].ok);
        EXPECT_EQ(events_[0].id, 0u);
        EXPECT_EQ(lines_.size(), 1u);
        EXPECT_EQ(linesMentioning(c.file).size(), 1u);

        if (c.music)
            engine().preloadBackgroundMusic(c.file);
        else
            engine().preloadEffect(c.file);
        // The preload fails in the same way and adds a second event and a second line: the message
        // comes once per call, not once per file.
        ASSERT_EQ(events_.size(), 2u);
        EXPECT_FALSE(events_[1].ok);
        EXPECT_EQ(linesMentioning(c.file).size(), 2u);
    }
    // A good file still plays afterwards.
    EXPECT_NE(engine().playEffect("tone.wav", true), 0u);
}

TEST_F(AudioTest, VolumesReachTheMixer) {
    engine().preloadBackgroundMusic("tone.wav");
    struct Case {
        float set, reads;
        int mixer;
    };
    // Volumes as heard: gain = volume^0.63 (128 x 0.01^0.63 = 7.0, 128 x 0.5^0.63 = 82.7), and
    // silence below 0.005 (the sound switch's 0.001).
    for (Case c : {Case{0.01f, 0.01f, 7}, Case{0.5f, 0.5f, 83}, Case{1.0f, 1.0f, 128}, Case{0.0f, 0.0f, 0},
                   Case{1.5f, 1.0f, 128}, Case{-1.0f, 0.0f, 0}, Case{0.001f, 0.001f, 0},
                   Case{0.005f, 0.005f, 5}, Case{0.1f, 0.1f, 30}}) {
        SCOPED_TRACE(c.set);
        // Drops the events of the preload and of the case before, leaving just the one from the
        // call below.
        events_.clear();
        engine().setBackgroundMusicVolume(c.set);
        // The volume read back is the one set, limited to 0..1: 1.5 reads as 1 and -1 as 0. A
        // volume of 0.001 still reads as 0.001 though the mixer gets 0. At 0.005 the curve gives
        // 4.5, rounded to 5, so that value itself is not yet silent.
        EXPECT_EQ(engine().getBackgroundMusicVolume(), c.reads);
        EXPECT_EQ(engine().musicMixerVolume(), c.mixer);
        ASSERT_EQ(events_.size(), 1u);
        EXPECT_EQ(events_[0].kind, AudioEvent::MusicVolume);
        EXPECT_EQ(events_[0].value, c.reads);
    }

    // Effects volume scales each play's gain (a plain multiplier), for plays already running and
    // for later ones.
    unsigned half = engine().playEffect("tone.wav", true, 1.0f, 0.0f, 0.5f);
    // The play's own gain is linear: 128 x 0.5 = 64. Only the effects volume goes through the
    // curve, so at 0.5 the same play gets 82.7 x 0.5 = 41.
    EXPECT_EQ(engine().effectMixerVolume(half), 64);
    for (Case c :
         {Case{0.5f, 0.5f, 41}, Case{0.001f, 0.001f, 0}, Case{0.0f, 0.0f, 0}, Case{1.0f, 1.0f, 64}}) {
        SCOPED_TRACE(c.set);
        engine().setEffectsVolume(c.set);
        EXPECT_EQ(engine().getEffectsVolume(), c.reads);
        EXPECT_EQ(engine().effectMixerVolume(half), c.mixer);
    }
    engine().setEffectsVolume(0.5f);
    // Started after the volume change and with full gain, this play gets the curve's 83 at once.
    unsigned full = engine().playEffect("tone.wav", true);
    EXPECT_EQ(engine().effectMixerVolume(full), 83);
    EXPECT_EQ(engine().effectMixerVolume(half), 41);
    engine().stopEffect(full);
    // A play that has been stopped has no mixer volume, which reads as -1 and not as 0, the value
    // of a silent one.
    EXPECT_EQ(engine().effectMixerVolume(full), -1);
}

TEST_F(AudioTest, MusicPlaysOnceOrLoops) {
    engine().playBackgroundMusic("short.wav", false);
    ASSERT_TRUE(engine().isBackgroundMusicPlaying());
    // Measures the single play in steps, so the wait for the looping tune follows the real speed
    // of the machine. If it took 30 steps, the second wait is 3 x 30 + 20 = 110 steps, at least
    // 0.55 s for a 0.15 s tune.
    int onceSteps = waitUntil([&] { return !engine().isBackgroundMusicPlaying(); });
    ASSERT_FALSE(engine().isBackgroundMusicPlaying()) << "a short tune played once should end";

    engine().playBackgroundMusic("short.wav", true);
    // Three times as long as the single play took: a looping tune is still on.
    waitUntil([] { return false; }, 3 * onceSteps + 20);
    EXPECT_TRUE(engine().isBackgroundMusicPlaying());
    engine().stopBackgroundMusic();
    EXPECT_FALSE(engine().isBackgroundMusicPlaying());

    // Two plays and one stop: the first tune ending by itself sends no event.
    ASSERT_EQ(events_.size(), 3u);
    EXPECT_EQ(events_[0].kind, AudioEvent::PlayMusic);
    EXPECT_FALSE(events_[0].loop);
    EXPECT_EQ(events_[1].kind, AudioEvent::PlayMusic);
    EXPECT_TRUE(events_[1].loop);
    EXPECT_EQ(events_[2].kind, AudioEvent::StopMusic);
}

TEST_F(AudioTest, ListenersHearEveryCallInOrder) {
    engine().preloadBackgroundMusic("tone.wav");
    engine().playBackgroundMusic("tone.wav", true);
    engine().setBackgroundMusicVolume(0.01f);
    engine().preloadEffect("blip.wav");
    // The blip lasts only 20 ms and may be over before the stop below; the stop is expected to be
    // reported with this id either way.
    unsigned id = engine().playEffect("blip.wav", false, 1.0f, -0.5f, 0.8f);
    engine().stopEffect(id);
    engine().setEffectsVolume(0.001f);
    engine().stopAllEffects();
    engine().stopBackgroundMusic();

    struct Want {
        AudioEvent::Kind kind;
        std::string file;
        unsigned id;
        float value;
        bool loop;
    };
    const std::vector<Want> want = {
        {AudioEvent::PreloadMusic, "tone.wav", 0, 0.0f, false},
        {AudioEvent::PlayMusic, "tone.wav", 0, 1.0f, true},
        {AudioEvent::MusicVolume, "", 0, 0.01f, false},
        {AudioEvent::PreloadEffect, "blip.wav", 0, 0.0f, false},
        {AudioEvent::PlayEffect, "blip.wav", id, 0.8f, false},
        {AudioEvent::StopEffect, "", id, 0.0f, false},
        {AudioEvent::EffectsVolume, "", 0, 0.001f, false},
        {AudioEvent::StopAllEffects, "", 0, 0.0f, false},
        {AudioEvent::StopMusic, "", 0, 0.0f, false},
    };
    // Must be an ASSERT, since the loop below indexes events_ by the length of the wanted list.
    ASSERT_EQ(events_.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events_[i].kind, want[i].kind);
        EXPECT_EQ(events_[i].file, want[i].file);
        EXPECT_EQ(events_[i].id, want[i].id);
        EXPECT_EQ(events_[i].value, want[i].value);
        EXPECT_EQ(events_[i].loop, want[i].loop);
        EXPECT_TRUE(events_[i].ok);
    }
    EXPECT_NE(id, 0u);
    // Want has no pan, so it is checked here on the PlayEffect entry, the fifth in the list.
    EXPECT_EQ(events_[4].pan, -0.5f);

    // A removed listener hears nothing more.
    engine().removeListener(listener_);
    // TearDown removes the same listener once more, so removeListener has to accept an id that is
    // already gone.
    engine().playEffect("blip.wav");
    EXPECT_EQ(events_.size(), want.size());
}

TEST_F(AudioTest, Mp3Decodes) {
    const std::string wav = dir_ + "/tone.wav", mp3 = dir_ + "/tune.mp3";
    std::string cmd;
    if (haveTool("lame"))
        cmd = "lame --quiet -b 64 '" + wav + "' '" + mp3 + "'";
    else if (haveTool("sox"))
        cmd = "sox '" + wav + "' '" + mp3 + "' 2>/dev/null";
    else
        GTEST_SKIP() << "neither lame nor sox is installed to make an MP3";
    // An encoder that fails, or ends well but leaves no file, skips the test, because that says
    // nothing about the engine's decoding.
    if (std::system(cmd.c_str()) != 0 || !fs::exists(mp3)) GTEST_SKIP() << "could not encode an MP3: " << cmd;

    engine().preloadEffect("tune.mp3");
    unsigned id = engine().playEffect("tune.mp3", true);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(engine().isEffectPlaying(id));
    engine().playBackgroundMusic("tune.mp3", true);
    EXPECT_TRUE(engine().isBackgroundMusicPlaying());
    // Every event so far, preload and both plays, must have succeeded, and no log line may mention
    // the file.
    for (const AudioEvent& e : events_) EXPECT_TRUE(e.ok) << e.kind;
    EXPECT_TRUE(linesMentioning("tune.mp3").empty());
}

// Decoded effects are what sound costs in memory. Preloaded ones and ones playing stay; one that
// was only played goes when released, and played again it decodes to the same samples.
TEST_F(AudioTest, PlayedEffectsGoWhenReleasedAndComeBackTheSame) {
    engine().preloadEffect("tone.wav");
    ASSERT_TRUE(engine().isDeviceOpen());
    const size_t tone = engine().getDecodedEffectBytes();
    // 44100 Hz stereo 16-bit on the device: a 22050 Hz mono file takes eight times its samples.
    EXPECT_NEAR(double(tone), 0.5 * 44100 * 4, 0.5 * 44100 * 4 * 0.01);

    unsigned once = engine().playEffect("short.wav");
    ASSERT_NE(once, 0u);
    // Keeps a copy of the samples to compare with after the effect has been released and decoded
    // again.
    const std::string samples = engine().getDecodedSamples("short.wav");
    EXPECT_NEAR(double(samples.size()), 0.15 * 44100 * 4, 0.15 * 44100 * 4 * 0.01);
    // The effect must have ended before the release below, which leaves playing ones in memory.
    waitUntil([&] { return !engine().isEffectPlaying(once); });
    ASSERT_FALSE(engine().isEffectPlaying(once)) << "a 150 ms effect should have ended";
    unsigned loop = engine().playEffect("blip.wav", true);
    const size_t blip = engine().getDecodedSamples("blip.wav").size();
    // Until a release, a finished effect still counts: preloaded tone, finished short and looping
    // blip add up.
    EXPECT_EQ(engine().getDecodedEffectBytes(), tone + samples.size() + blip);

    engine().releaseUnpreloadedEffects();
    EXPECT_EQ(engine().getDecodedEffectBytes(), tone + blip) << "the preloaded one and the one playing stay";
    // Asking for the samples does not decode the file again; a released effect gives an empty
    // string.
    EXPECT_TRUE(engine().getDecodedSamples("short.wav").empty());
    EXPECT_TRUE(engine().isEffectPlaying(loop));

    unsigned again = engine().playEffect("short.wav");
    EXPECT_NE(again, 0u);
    EXPECT_TRUE(engine().isEffectPlaying(again));
    // Compared inside EXPECT_TRUE so that a failure does not print about 26 KB of binary samples.
    EXPECT_TRUE(engine().getDecodedSamples("short.wav") == samples) << "the same samples";
    engine().stopAllEffects();
    // With everything stopped, blip and short can both go and only the preloaded tone remains.
    engine().releaseUnpreloadedEffects();
    EXPECT_EQ(engine().getDecodedEffectBytes(), tone);
}

TEST_F(AudioTest, WithoutADeviceItStaysSilentButStillReports) {
    const char* before = getenv("SDL_AUDIODRIVER");
    // Copied because the setenv below may invalidate the pointer getenv returned.
    std::string saved = before ? before : "";
    engine().end();
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);

    unsigned id = engine().playEffect("tone.wav", true);
    unsigned none = engine().playEffect("missing.wav");
    engine().playBackgroundMusic("tone.wav", true);
    engine().setEffectsVolume(0.5f);
    engine().stopEffect(id);

    // The driver is put back before any check, as the ASSERT below can leave the test early and
    // later tests would inherit the bad name.
    if (before)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");

    EXPECT_FALSE(engine().isDeviceOpen());
    // Without a device a file that exists still gets an id, though it never counts as playing,
    // while a missing file gets 0 as usual.
    EXPECT_NE(id, 0u);
    EXPECT_EQ(none, 0u);
    EXPECT_FALSE(engine().isEffectPlaying(id));
    EXPECT_FALSE(engine().isBackgroundMusicPlaying());
    EXPECT_EQ(engine().getEffectsVolume(), 0.5f);
    ASSERT_EQ(events_.size(), 5u);
    EXPECT_TRUE(events_[0].ok);
    EXPECT_FALSE(events_[1].ok);
    EXPECT_TRUE(events_[2].ok);
    EXPECT_EQ(events_[4].kind, AudioEvent::StopEffect);
    // Three plays were tried without a device, but the message is logged only once.
    EXPECT_EQ(linesMentioning("sound stays off").size(), 1u);

    // Once a device can be had again, sound comes back.
    engine().end();
    unsigned back = engine().playEffect("tone.wav", true);
    EXPECT_TRUE(engine().isEffectPlaying(back));
}

}  // namespace
