// Music a parent can hear: the game's music volume (0.01) against its spoken prompts at the
// effects volume (0.5), measured as a player hears them. The mixed output is captured through
// SDL's disk audio driver and its loudness taken by ITU-R BS.1770 (K-weighting, 400 ms blocks,
// absolute and relative gates). The music is the quiet background the game means it to be, yet
// audible: 12 to 20 LU under the prompts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/base/comman_bridge.h"
#include "app/base/globals.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/files.h"

namespace fs = std::filesystem;
using twig::AudioEngine;

namespace {

constexpr double kRate = 44100;

// One biquad section, run over a whole channel.
void biquad(std::vector<double>& x, double b0, double b1, double b2, double a1, double a2) {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& v : x) {
        double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = v, y2 = y1, y1 = y;
        v = y;
    }
}

// BS.1770's K-weighting at any rate: the head's high shelf, then the low cut.
void kWeight(std::vector<double>& x, double fs) {
    const double pi = 3.14159265358979323846;
    {
        const double f0 = 1681.974450955533, g = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan(pi * f0 / fs), vh = std::pow(10.0, g / 20),
                     vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1 + k / q + k * k;
        biquad(x, (vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
               2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0);
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(pi * f0 / fs), a0 = 1 + k / q + k * k;
        biquad(x, 1, -2, 1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0);
    }
}

// Integrated loudness (LUFS) of interleaved 16-bit stereo.
double integratedLoudness(const std::vector<int16_t>& pcm, double fs) {
    std::vector<double> ch[2];
    for (size_t i = 0; i + 1 < pcm.size(); i += 2)
        for (int c = 0; c < 2; ++c) ch[c].push_back(pcm[i + size_t(c)] / 32768.0);
    for (auto& c : ch) kWeight(c, fs);
    const size_t block = size_t(0.4 * fs), step = size_t(0.1 * fs);
    std::vector<double> power;  // per block, summed over the channels
    for (size_t at = 0; at + block <= ch[0].size(); at += step) {
        double z = 0;
        for (auto& c : ch) {
            double sum = 0;
            for (size_t i = at; i < at + block; ++i) sum += c[i] * c[i];
            z += sum / double(block);
        }
        power.push_back(z);
    }
    auto lufs = [](double z) { return -0.691 + 10 * std::log10(z); };
    auto gatedMean = [&](double gate) {
        double sum = 0;
        int n = 0;
        for (double z : power)
            if (z > 0 && lufs(z) > gate) sum += z, ++n;
        return n ? sum / n : 0.0;
    };
    const double ungated = gatedMean(-70);
    if (ungated <= 0) return -INFINITY;
    return lufs(gatedMean(lufs(ungated) - 10));
}

// Plays through the real mixer into a file: `start` begins the sound, `done` says when enough has
// been heard. The disk driver runs the mixer as fast as it can, so no real time is waited for.
std::vector<int16_t> capture(const std::string& name, const std::function<void()>& start,
                             const std::function<bool(size_t seconds)>& done) {
    const fs::path file =
        fs::temp_directory_path() / ("pw_mix_" + name + "_" + std::to_string(getpid()) + ".raw");
    AudioEngine& audio = AudioEngine::getInstance();
    audio.end();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    start();
    for (int i = 0; i < 20000; ++i) {
        std::error_code ec;
        size_t bytes = fs::exists(file) ? fs::file_size(file, ec) : 0;
        if (done(size_t(double(bytes) / (kRate * 4)))) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    audio.end();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(file);
    std::vector<int16_t> pcm(bytes.size() / 2);
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    return pcm;
}

TEST(MusicLoudness, TheMusicIsAQuietButAudibleBackgroundUnderThePrompts) {
    auto savedPaths = twig::Files::getInstance().getSearchPaths();
    twig::Files::getInstance().setSearchPaths({PW_TEST_RESOURCES});
    auto* bridge = CommanBridge::getInstance();
    AudioEngine& audio = AudioEngine::getInstance();

    // The tune, looping at the game's music volume, twenty seconds of it.
    std::vector<int16_t> music = capture(
        "music",
        [&] {
            audio.setBackgroundMusicVolume(bg_sound_volume);
            bridge->playBGMusic("bg_sound.mp3", true);
        },
        [](size_t seconds) { return seconds >= 20; });
    // Each level's spoken prompt at the effects volume, on its own.
    std::vector<double> prompts;
    for (int level : {1, 4, 7, 11}) {
        char file[32];
        std::snprintf(file, sizeof file, "Start_Vocal_%d.mp3", level);
        unsigned id = 0;
        std::vector<int16_t> voice = capture(
            "voice",
            [&] {
                audio.setEffectsVolume(effect_sound_volume);
                id = bridge->playSEffect(file);
            },
            [&](size_t seconds) { return seconds >= 1 && !audio.isEffectPlaying(id); });
        prompts.push_back(integratedLoudness(voice, kRate));
    }
    twig::Files::getInstance().setSearchPaths(savedPaths);

    const double tune = integratedLoudness(music, kRate);
    ASSERT_GT(music.size(), size_t(kRate * 2 * 19)) << "twenty seconds were heard";
    for (size_t k = 0; k < prompts.size(); ++k) {
        std::printf("music %.1f LUFS, prompt %zu %.1f LUFS: %.1f LU under\n", tune, k, prompts[k],
                    prompts[k] - tune);
        EXPECT_GE(prompts[k] - tune, 12.0) << "the music must stay a background";
        EXPECT_LE(prompts[k] - tune, 20.0) << "the music must stay audible";
    }
}

}  // namespace
