// The SDL2_mixer backend on SDL's dummy audio driver: the books it keeps (ids, effect
// and music states, volume, mute) against what the mixer itself says, and real Ogg
// Vorbis files decoded and played.

#include <gtest/gtest.h>

#include <SDL_mixer.h>
#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/SdlMixerAudioBackend.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "support/FixturePack.h"

#if __has_include(<vorbis/vorbisenc.h>)
#include <vorbis/vorbisenc.h>
// writeOggVorbis and the body of the Ogg Vorbis test depend on this; where the header is absent
// that test is skipped and the rest still build.
#define ZP_HAVE_VORBIS_HEADERS 1
#endif

using namespace engine;

namespace {

using Effect = SdlMixerAudioBackend::EffectState;
using Music = SdlMixerAudioBackend::MusicState;

// A mono 16-bit PCM tone; the mixer tells an effect's format by its bytes, not its name.
void writeWav(const std::string& path, double seconds) {
    const std::uint32_t rate = 22050;
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    // Each value goes out in memory order, which on a little-endian host is the order WAV asks
    // for.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of format chunk, 8 of
    // data header, then two bytes a sample. Two seconds make 44100 samples, so 88236 here and
    // 88200 in the data chunk.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    // The format chunk: 16 bytes long, PCM, one channel, the rate, bytes per second (44100), bytes
    // per frame (2) and bits per sample. The order is fixed, and the sizes must agree with the
    // samples written below.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    // A step of 0.05 radians a sample at 22050 Hz gives a tone of about 175 Hz; the peak of 8000
    // stays well inside 16 bits.
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.05))));
}

#ifdef ZP_HAVE_VORBIS_HEADERS
// Encodes a tone as Ogg Vorbis with the system's libvorbisenc, loaded at run time so the
// test binary needs no link to it. False when the library is not there.
bool writeOggVorbis(const std::string& path, double seconds) {
    // The Ogg files go into a subdirectory that SetUp does not make, and an ofstream creates no
    // directories itself.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    void* lib = dlopen("libvorbisenc.so.2", RTLD_NOW);
    if (!lib) return false;
// decltype takes the type from the header's declaration without referring to the symbol, so calls
// stay type-checked and the linker needs nothing. A name that is not found gives a null pointer.
// The ogg_ functions come through the same handle because dlsym also searches the library's
// dependencies.
#define ZP_FN(name) auto name##_ = reinterpret_cast<decltype(&name)>(dlsym(lib, #name))
    ZP_FN(vorbis_info_init);
    ZP_FN(vorbis_encode_init_vbr);
    ZP_FN(vorbis_comment_init);
    ZP_FN(vorbis_analysis_init);
    ZP_FN(vorbis_block_init);
    ZP_FN(vorbis_analysis_headerout);
    ZP_FN(vorbis_analysis_buffer);
    ZP_FN(vorbis_analysis_wrote);
    ZP_FN(vorbis_analysis_blockout);
    ZP_FN(vorbis_analysis);
    ZP_FN(vorbis_bitrate_addblock);
    ZP_FN(vorbis_bitrate_flushpacket);
    ZP_FN(vorbis_block_clear);
    ZP_FN(vorbis_dsp_clear);
    ZP_FN(vorbis_comment_clear);
    ZP_FN(vorbis_info_clear);
    ZP_FN(ogg_stream_init);
    ZP_FN(ogg_stream_packetin);
    ZP_FN(ogg_stream_flush);
    ZP_FN(ogg_stream_pageout);
    ZP_FN(ogg_page_eos);
    ZP_FN(ogg_stream_clear);
#undef ZP_FN
    // Every pointer is checked before the first call, so a library lacking one function gives
    // false instead of a crash halfway.
    const bool all = vorbis_info_init_ && vorbis_encode_init_vbr_ && vorbis_comment_init_ && vorbis_analysis_init_ &&
                     vorbis_block_init_ && vorbis_analysis_headerout_ && vorbis_analysis_buffer_ &&
                     vorbis_analysis_wrote_ && vorbis_analysis_blockout_ && vorbis_analysis_ &&
                     vorbis_bitrate_addblock_ && vorbis_bitrate_flushpacket_ && vorbis_block_clear_ &&
                     vorbis_dsp_clear_ && vorbis_comment_clear_ && vorbis_info_clear_ && ogg_stream_init_ &&
                     ogg_stream_packetin_ && ogg_stream_flush_ && ogg_stream_pageout_ && ogg_page_eos_ &&
                     ogg_stream_clear_;
    bool ok = false;
    if (all) {
        const long rate = 22050;
        vorbis_info vi;
        vorbis_info_init_(&vi);
        // Variable bit rate, one channel, low quality: a small file is enough. On failure nothing
        // but vi has been set up, which is why its clearing stands outside this block.
        if (vorbis_encode_init_vbr_(&vi, 1, rate, 0.1f) == 0) {
            vorbis_comment vc;
            vorbis_dsp_state vd;
            vorbis_block vb;
            ogg_stream_state os;
            ogg_page og;
            ogg_packet op, header, comments, codebooks;
            vorbis_comment_init_(&vc);
            vorbis_analysis_init_(&vd, &vi);
            vorbis_block_init_(&vd, &vb);
            // The serial number tells logical streams apart within a file; with a single stream
            // its value does not matter.
            ogg_stream_init_(&os, 20261227);
            std::ofstream out(path, std::ios::binary);
            // Writes whatever page og holds at the moment of the call, so it must run after each
            // successful flush or pageout and before the next one overwrites og.
            auto page = [&] {
                out.write(reinterpret_cast<const char*>(og.header), og.header_len);
                out.write(reinterpret_cast<const char*>(og.body), og.body_len);
            };
            // A decoder needs the three header packets first and in this order. Flushing them,
            // rather than waiting for full pages, makes the audio start on a page of its own.
            vorbis_analysis_headerout_(&vd, &vc, &header, &comments, &codebooks);
            ogg_stream_packetin_(&os, &header);
            ogg_stream_packetin_(&os, &comments);
            ogg_stream_packetin_(&os, &codebooks);
            while (ogg_stream_flush_(&os, &og)) page();
            const int samples = static_cast<int>(seconds * rate);
            // The whole sound is handed over in one piece, 22050 samples for one second; mono
            // fills buffer[0] alone.
            float** buffer = vorbis_analysis_buffer_(&vd, samples);
            for (int i = 0; i < samples; ++i) buffer[0][i] = 0.3f * std::sin(static_cast<float>(i) * 0.05f);
            vorbis_analysis_wrote_(&vd, samples);
            // Zero samples mark the end of the input. Without this the last packet would not carry
            // the end-of-stream flag that finishes the loop below.
            vorbis_analysis_wrote_(&vd, 0);
            bool eos = false;
            // Samples become blocks, blocks become packets, packets become pages. Each stage may
            // yield several results or none yet, so each is drained before the one above moves on;
            // the page flagged as last stops all three loops.
            while (!eos && vorbis_analysis_blockout_(&vd, &vb) == 1) {
                vorbis_analysis_(&vb, nullptr);
                vorbis_bitrate_addblock_(&vb);
                while (!eos && vorbis_bitrate_flushpacket_(&vd, &op)) {
                    ogg_stream_packetin_(&os, &op);
                    while (!eos && ogg_stream_pageout_(&os, &og)) {
                        page();
                        eos = ogg_page_eos_(&og) != 0;
                    }
                }
            }
            // A file that could not be opened, or a write that failed by now, turns the result to
            // false.
            ok = static_cast<bool>(out);
            // Released against the order of setup: the block refers to the analysis state, and
            // that to vi, which goes last.
            ogg_stream_clear_(&os);
            vorbis_block_clear_(&vb);
            vorbis_dsp_clear_(&vd);
            vorbis_comment_clear_(&vc);
        }
        vorbis_info_clear_(&vi);
    }
    // The function pointers above are dead after this, so each clearing call has to come before
    // it.
    dlclose(lib);
    return ok;
}
#endif

// Gives each test its own asset directory with short WAV files and options for the dummy driver.
// Tests build the backend themselves, so they can change the options first.
class SdlMixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // FileUtils is one shared instance, so the root is remembered here and put back in
        // TearDown; otherwise later tests would look in this test's directory.
        previousRoot = FileUtils::getInstance().getAssetRoot();
        FileUtils::getInstance().setAssetRoot(dir.path);
        // Two separate effect files let a test unload one and see that the other is left alone.
        writeWav(dir.path + "tone.ogg", 2.0);
        writeWav(dir.path + "other.ogg", 2.0);
        // Music is told by its name first, so a WAV track is named as one.
        writeWav(dir.path + "music.wav", 2.0);
        // The dummy driver plays in real time to nowhere, so the tests need no sound card.
        options.driver = "dummy";
    }
    void TearDown() override { FileUtils::getInstance().setAssetRoot(previousRoot); }

    // Starts a looping effect, which cannot run out while a test is still looking at it. The last
    // argument is the volume: the mute test passes 0.5 there and reads 64 of 128 back from the
    // mixer.
    unsigned loop(SdlMixerAudioBackend& audio, const std::string& path = "tone.ogg") {
        return audio.playEffect(path, true, 1.f, 0.f, 1.f);
    }

    testsupport::TempDir dir;
    std::string previousRoot;
    MixerOptions options;
};

// ---------------------------------------------------------------- effects

TEST_F(SdlMixerTest, EffectIdsAreFreshAndNeverTheInvalidOne) {
    SdlMixerAudioBackend audio(options);
    std::vector<unsigned> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(loop(audio));
    // Nobody opened the device explicitly: the first playEffect did.
    ASSERT_TRUE(audio.isDeviceOpen());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], 0u);
        EXPECT_NE(ids[i], kInvalidSoundId);
        // Ids must rise strictly, which also rules out a repeated one; the first has no
        // predecessor to compare with.
        if (i > 0) {
            EXPECT_GT(ids[i], ids[i - 1]);
        }
    }
    EXPECT_EQ(audio.playEffect("missing.ogg", false, 1.f, 0.f, 1.f), kInvalidSoundId);
    // An id that was not handed out reads as Unknown, which is different from Stopped, the state
    // of an effect that did exist.
    EXPECT_EQ(audio.effectState(999999), Effect::Unknown);
    EXPECT_EQ(audio.effectState(kInvalidSoundId), Effect::Unknown);
}

TEST_F(SdlMixerTest, AnEffectMovesThroughPlayingPausedAndStopped) {
    SdlMixerAudioBackend audio(options);
    const unsigned id = loop(audio);
    ASSERT_EQ(audio.effectState(id), Effect::Playing);
    // Kept while the effect plays, because channelOf answers -1 once it is stopped and the mixer
    // must still be asked about this channel.
    const int channel = audio.channelOf(id);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Mix_Playing(channel), 1);

    // One call and what must hold after it; a mixerPaused of -1 means the mixer's pause flag is
    // not looked at.
    struct Step {
        const char* what;
        void (SdlMixerAudioBackend::*call)(unsigned);
        Effect after;
        int mixerPaused;
    };
    // The steps share one effect and build on each other, so their order matters. A repeated pause
    // or resume changes nothing, and Stopped is final: neither resume nor pause leads out of it.
    const Step steps[] = {
        {"pause", &SdlMixerAudioBackend::pauseEffect, Effect::Paused, 1},
        {"pause again", &SdlMixerAudioBackend::pauseEffect, Effect::Paused, 1},
        {"resume", &SdlMixerAudioBackend::resumeEffect, Effect::Playing, 0},
        {"resume again", &SdlMixerAudioBackend::resumeEffect, Effect::Playing, 0},
        {"stop", &SdlMixerAudioBackend::stopEffect, Effect::Stopped, -1},
        {"resume a stopped one", &SdlMixerAudioBackend::resumeEffect, Effect::Stopped, -1},
        {"pause a stopped one", &SdlMixerAudioBackend::pauseEffect, Effect::Stopped, -1},
    };
    for (const Step& s : steps) {
        (audio.*s.call)(id);
        EXPECT_EQ(audio.effectState(id), s.after) << s.what;
        if (s.mixerPaused >= 0) {
            EXPECT_EQ(Mix_Paused(channel), s.mixerPaused) << s.what;
        }
    }
    EXPECT_EQ(Mix_Playing(channel), 0);
    EXPECT_EQ(audio.channelOf(id), -1);
}

TEST_F(SdlMixerTest, AllAtOnceTouchesOnlyTheEffectsInTheMatchingState) {
    SdlMixerAudioBackend audio(options);
    const unsigned a = loop(audio), b = loop(audio), c = loop(audio);
    // Stopped beforehand, so that pausing and resuming all can be seen to pass it by.
    audio.stopEffect(c);
    audio.pauseAllEffects();
    EXPECT_EQ(audio.effectState(a), Effect::Paused);
    EXPECT_EQ(audio.effectState(b), Effect::Paused);
    EXPECT_EQ(audio.effectState(c), Effect::Stopped);
    audio.resumeAllEffects();
    EXPECT_EQ(audio.effectState(a), Effect::Playing);
    EXPECT_EQ(audio.effectState(c), Effect::Stopped);
    audio.stopAllEffects();
    for (unsigned id : {a, b, c}) EXPECT_EQ(audio.effectState(id), Effect::Stopped);
    // Channel -1 asks the mixer for the number of channels playing, so a sound the backend had
    // lost track of would show up here.
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(SdlMixerTest, AnEffectThatEndsByItselfReadsAsStoppedAndFreesItsChannel) {
    SdlMixerAudioBackend audio(options);
    const unsigned first = loop(audio);
    // Read before the halt, since a finished effect gives up its channel.
    const int channel = audio.channelOf(first);
    Mix_HaltChannel(channel);  // what the end of a sound looks like to us
    EXPECT_EQ(audio.effectState(first), Effect::Stopped);
    const unsigned second = loop(audio);
    EXPECT_EQ(audio.effectState(second), Effect::Playing);
    EXPECT_EQ(audio.effectState(first), Effect::Stopped);
    // The second sound may now sit on the channel the first one had. The old id must not reach
    // through to it, nor come back to life.
    audio.resumeEffect(first);
    EXPECT_EQ(audio.effectState(second), Effect::Playing);
}

TEST_F(SdlMixerTest, MoreSoundsThanChannelsStillAllPlay) {
    SdlMixerAudioBackend audio(options);
    std::vector<unsigned> ids;
    // SDL_mixer starts with 8 channels, so 40 loops at once force the backend to get more. None
    // may be cut off to make room for another.
    for (int i = 0; i < 40; ++i) ids.push_back(loop(audio));
    for (unsigned id : ids) EXPECT_EQ(audio.effectState(id), Effect::Playing);
    EXPECT_GE(Mix_Playing(-1), 40);
}

TEST_F(SdlMixerTest, PreloadedSoundsStayUntilUnloadedWhichStopsThem) {
    SdlMixerAudioBackend audio(options);
    audio.preloadEffect("tone.ogg");
    // A file that is not there is neither remembered as preloaded nor counted.
    audio.preloadEffect("missing.ogg");
    EXPECT_TRUE(audio.isPreloaded("tone.ogg"));
    EXPECT_FALSE(audio.isPreloaded("missing.ogg"));
    EXPECT_EQ(audio.loadedEffectCount(), 1u);
    const unsigned id = loop(audio);
    // Playing loads a sound that was not preloaded, so the count goes from 1 to 2; tone.ogg is
    // reused and adds nothing.
    const unsigned other = loop(audio, "other.ogg");
    EXPECT_EQ(audio.loadedEffectCount(), 2u);
    // Takes the playing effect down with its sound, while the loop on other.ogg runs on; the count
    // falls back to 1.
    audio.unloadEffect("tone.ogg");
    EXPECT_FALSE(audio.isPreloaded("tone.ogg"));
    EXPECT_EQ(audio.effectState(id), Effect::Stopped);
    EXPECT_EQ(audio.effectState(other), Effect::Playing);
    EXPECT_EQ(audio.loadedEffectCount(), 1u);
}

// ---------------------------------------------------------------- music

TEST_F(SdlMixerTest, OnlyPausedMusicResumesAndAStopKeepsTheTrack) {
    SdlMixerAudioBackend audio(options);
    audio.playBackgroundMusic("music.wav", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(audio.musicPath(), "music.wav");
    EXPECT_TRUE(audio.musicLoops());

    audio.pauseBackgroundMusic();
    EXPECT_EQ(audio.musicState(), Music::Paused);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(Mix_PausedMusic(), 1);
    audio.resumeBackgroundMusic();
    EXPECT_EQ(audio.musicState(), Music::Playing);
    EXPECT_EQ(Mix_PausedMusic(), 0);

    // With false the track's path is kept; the call with true further down clears it.
    audio.stopBackgroundMusic(false);
    EXPECT_EQ(audio.musicState(), Music::Stopped);
    EXPECT_EQ(audio.musicPath(), "music.wav");
    // Resuming must not restart stopped music even though the path is still known, and pausing
    // must not turn Stopped into Paused, from which it could be resumed.
    audio.resumeBackgroundMusic();
    EXPECT_EQ(audio.musicState(), Music::Stopped);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    audio.pauseBackgroundMusic();
    EXPECT_EQ(audio.musicState(), Music::Stopped);

    audio.playBackgroundMusic("music.wav", false);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_FALSE(audio.musicLoops());
    audio.stopBackgroundMusic(true);
    EXPECT_EQ(audio.musicPath(), "");
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST_F(SdlMixerTest, MusicThatEndsByItselfIsNoLongerPlaying) {
    SdlMixerAudioBackend audio(options);
    audio.playBackgroundMusic("music.wav", false);
    ASSERT_TRUE(audio.isBackgroundMusicPlaying());
    // Halting behind the backend's back looks like the track running out: the backend has to
    // notice by asking the mixer, and a later resume has nothing to bring back.
    Mix_HaltMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
}

TEST_F(SdlMixerTest, MissingMusicDoesNotPlay) {
    SdlMixerAudioBackend audio(options);
    audio.playBackgroundMusic("nothing.ogg", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    // The path is recorded even though loading failed, so a known path does not mean that music is
    // playing.
    EXPECT_EQ(audio.musicPath(), "nothing.ogg");
}

TEST_F(SdlMixerTest, VolumeIsClampedAndReachesTheMixer) {
    SdlMixerAudioBackend audio(options);
    audio.playBackgroundMusic("music.wav", true);
    struct Case {
        float set, read;
        int mixer;
    };
    // The mixer's scale ends at 128, so 0.5 gives 64 and 0.25 gives 32. 2 and -1 are clamped to
    // the ends. NaN compares false with everything and could slip through a plain clamp; it must
    // read as 0. The last case shows that the volume recovers afterwards.
    for (const Case& c : {Case{0.5f, 0.5f, 64}, Case{2.f, 1.f, 128}, Case{-1.f, 0.f, 0}, Case{NAN, 0.f, 0},
                          Case{0.25f, 0.25f, 32}}) {
        audio.setBackgroundMusicVolume(c.set);
        EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), c.read) << c.set;
        // A volume of -1 asks for the current value without changing it.
        EXPECT_EQ(Mix_VolumeMusic(-1), c.mixer) << c.set;
    }
}

TEST_F(SdlMixerTest, MuteSilencesEverythingButKeepsTheBooks) {
    // Has to be set before the backend is built from the options.
    options.mute = true;
    SdlMixerAudioBackend audio(options);
    EXPECT_TRUE(audio.isMuted());
    audio.setBackgroundMusicVolume(0.5f);
    audio.playBackgroundMusic("music.wav", true);
    const unsigned id = audio.playEffect("tone.ogg", true, 1.f, 0.f, 0.5f);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.effectState(id), Effect::Playing);
    // The getter tells the volume that was asked for, while the mixer is held at 0.
    EXPECT_FLOAT_EQ(audio.getBackgroundMusicVolume(), 0.5f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    EXPECT_EQ(Mix_Volume(audio.channelOf(id), -1), 0);

    // Unmuting brings back the remembered volumes, 0.5 of 128 for the track and for the effect
    // that started while muted.
    audio.setMuted(false);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    EXPECT_EQ(Mix_Volume(audio.channelOf(id), -1), 64);
}

// ---------------------------------------------------------------- no device

// Without a sound card the game plays on silently, saying so once; alsa-lib's own
// error lines stay out of the terminal.
TEST_F(SdlMixerTest, WithoutADeviceItPlaysSilentlyAndSaysSoInOneLine) {
    // The first name fails on any machine; the second fails where there is no sound card and makes
    // alsa-lib complain.
    for (const char* driver : {"no-such-driver", "alsa"}) {
        options.driver = driver;
        log::startCapture();
        log::clearCaptured();
        ::testing::internal::CaptureStderr();
        bool opened = false;
        {
            // The inner scope destroys the backend before the captures are read, so whatever
            // closing prints is checked too.
            SdlMixerAudioBackend audio(options);
            const unsigned first = loop(audio);
            opened = audio.isDeviceOpen();
            if (!opened) {
                EXPECT_EQ(first, kInvalidSoundId) << driver;
                // A second effect and a track are tried as well: each finds no device, yet the log
                // may mention it just once.
                EXPECT_EQ(loop(audio), kInvalidSoundId) << driver;
                audio.playBackgroundMusic("music.wav", true);
                EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << driver;
            }
        }
        // Both captures must end before the continue below, because gtest allows one stderr
        // capture at a time and the next round starts another.
        const std::string stderrText = ::testing::internal::GetCapturedStderr();
        const std::vector<log::Entry> lines = log::captured();
        log::stopCapture();
        // A machine with a sound card opens it: nothing to check there.
        if (opened) continue;
        EXPECT_EQ(stderrText.find("ALSA lib"), std::string::npos) << driver << ":\n" << stderrText;
        std::size_t silent = 0;
        // The comparison adds 1 for each log line that contains the phrase.
        for (const log::Entry& e : lines) silent += e.text.find("playing silently") != std::string::npos;
        EXPECT_EQ(silent, 1u) << driver;
    }
}

// ---------------------------------------------------------------- life cycle

TEST_F(SdlMixerTest, EndStopsAndReleasesEverythingAndTheBackendWorksAfterwards) {
    SdlMixerAudioBackend audio(options);
    audio.preloadEffect("other.ogg");
    const unsigned id = loop(audio);
    audio.playBackgroundMusic("music.wav", true);
    audio.end();
    EXPECT_FALSE(audio.isDeviceOpen());
    // The id outlives the device: it reads as Stopped, not Unknown.
    EXPECT_EQ(audio.effectState(id), Effect::Stopped);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.musicPath(), "");
    EXPECT_FALSE(audio.isPreloaded("other.ogg"));
    EXPECT_EQ(audio.loadedEffectCount(), 0u);

    // Playing after end() opens the device again, and the numbering does not start over, so an id
    // kept from before cannot name a new sound.
    const unsigned again = loop(audio);
    EXPECT_TRUE(audio.isDeviceOpen());
    EXPECT_EQ(audio.effectState(again), Effect::Playing);
    EXPECT_NE(again, id);
}

// end() leaves the device's closing to a thread of its own: calls after it must not
// touch the mixer, and the device must be free again once the backend is gone.
TEST_F(SdlMixerTest, AfterEndLateCallsAreHarmlessAndTheNextBackendGetsTheDevice) {
    {
        SdlMixerAudioBackend first(options);
        loop(first);
        first.playBackgroundMusic("music.wav", true);
        first.end();
        // The device may still be closing on its thread while these run. Muting and unmuting count
        // too, since they would otherwise set volumes in the mixer.
        first.pauseAllEffects();
        first.resumeAllEffects();
        first.stopAllEffects();
        first.pauseBackgroundMusic();
        first.resumeBackgroundMusic();
        first.stopBackgroundMusic(true);
        first.setMuted(true);
        first.setMuted(false);
        first.unloadEffect("other.ogg");
        EXPECT_FALSE(first.isDeviceOpen());
        // Ending twice in a row must be harmless as well.
        first.end();
    }
    // The mixer is shared by the whole process, so this one can open it just when the first
    // backend, destroyed above, has let go of it.
    SdlMixerAudioBackend second(options);
    const unsigned id = loop(second);
    EXPECT_TRUE(second.isDeviceOpen());
    EXPECT_EQ(second.effectState(id), Effect::Playing);
    // The same within one backend: the sound after end() has to wait out the closing before it
    // opens the device anew.
    second.end();
    const unsigned again = loop(second);
    EXPECT_EQ(second.effectState(again), Effect::Playing);
}

TEST_F(SdlMixerTest, OggVorbisEffectsAndMusicPlay) {
#ifdef ZP_HAVE_VORBIS_HEADERS
    if (!writeOggVorbis(dir.path + "vorbis/effect.ogg", 1.0) || !writeOggVorbis(dir.path + "vorbis/music.ogg", 1.0))
        GTEST_SKIP() << "no libvorbisenc to make Ogg Vorbis files with";
#else
    // GTEST_SKIP returns from the test, so nothing below runs without the files.
    GTEST_SKIP() << "no libvorbis headers to make Ogg Vorbis files with";
#endif
    SdlMixerAudioBackend audio(options);
    audio.preloadEffect("vorbis/effect.ogg");
    EXPECT_TRUE(audio.isPreloaded("vorbis/effect.ogg"));
    const unsigned id = audio.playEffect("vorbis/effect.ogg", true, 1.f, 0.f, 1.f);
    EXPECT_NE(id, kInvalidSoundId);
    EXPECT_EQ(audio.effectState(id), Effect::Playing);
    // Some decoded bytes in the chunk show that the file was really read, not merely accepted.
    EXPECT_EQ(Mix_GetChunk(audio.channelOf(id))->alen > 0, true);
    audio.playBackgroundMusic("vorbis/music.ogg", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // A null argument asks about the music now playing; the answer confirms that it was recognised
    // as Ogg Vorbis.
    EXPECT_EQ(Mix_GetMusicType(nullptr), MUS_OGG);
}

// ---------------------------------------------------------------- opened ahead

// Holds the device's opening ahead until released.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex and not set back, so a wait that begins after the release returns at once.
    bool released = false;
    void release() {
        {
            // Setting the flag under the lock keeps a waiter from missing the notification between
            // testing the flag and going to sleep.
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return released; });
    }
};

// Settles until the device opened ahead is taken over; false past a generous deadline.
bool settled(SdlMixerAudioBackend& audio) {
    // settle() does not block, so it has to be polled; the deadline turns a device that hangs into
    // a failed test instead of a stuck one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (audio.isOpeningAhead() && std::chrono::steady_clock::now() < deadline) {
        audio.settle();
        std::this_thread::yield();
    }
    return !audio.isOpeningAhead();
}

// The start of a run asks for sounds before the device is open: preloads wait for it
// (one withdrawn meanwhile stays out), settling never waits, and nothing is lost.
TEST_F(SdlMixerTest, PreloadsAskedForWhileTheDeviceOpensAheadAreLoadedOnceItIs) {
    // Declared before the backend and so destroyed after it, as the hook holds a reference to the
    // gate.
    Gate gate;
    options.beforeOpeningAhead = [&gate] { gate.wait(); };
    SdlMixerAudioBackend audio(options);
    audio.openAhead();
    // tone.ogg is asked for twice and other.ogg is withdrawn, so exactly one sound must be loaded
    // in the end.
    audio.preloadEffect("tone.ogg");
    audio.preloadEffect("other.ogg");
    audio.preloadEffect("tone.ogg");
    audio.unloadEffect("other.ogg");
    // The gate is still shut and is released further down on this same thread: a settle() that
    // waited would hang here.
    audio.settle();
    EXPECT_TRUE(audio.isOpeningAhead());
    EXPECT_FALSE(audio.isDeviceOpen());
    EXPECT_FALSE(audio.isPreloaded("tone.ogg"));
    EXPECT_EQ(audio.loadedEffectCount(), 0u);

    gate.release();
    ASSERT_TRUE(settled(audio));
    EXPECT_TRUE(audio.isDeviceOpen());
    EXPECT_TRUE(audio.isPreloaded("tone.ogg"));
    EXPECT_FALSE(audio.isPreloaded("other.ogg"));
    EXPECT_EQ(audio.loadedEffectCount(), 1u);
    EXPECT_EQ(audio.effectState(loop(audio)), Effect::Playing);
}

// A sound or track played before the device opened ahead has been taken over waits for
// it and plays; so does a preload asked for before it.
TEST_F(SdlMixerTest, SoundsPlayedWhileTheDeviceOpensAheadPlayOnceItIs) {
    Gate gate;
    options.beforeOpeningAhead = [&gate] { gate.wait(); };
    SdlMixerAudioBackend audio(options);
    audio.openAhead();
    audio.preloadEffect("other.ogg");
    audio.setBackgroundMusicVolume(0.5f);
    // Must come before the sound is played, because playEffect waits for the opening and this
    // thread could not release the gate any more.
    gate.release();
    const unsigned id = loop(audio);
    // No settle() was needed: playing took the device over by itself and loaded the waiting
    // preload.
    EXPECT_FALSE(audio.isOpeningAhead());
    EXPECT_TRUE(audio.isDeviceOpen());
    EXPECT_EQ(audio.effectState(id), Effect::Playing);
    EXPECT_EQ(Mix_Playing(audio.channelOf(id)), 1);
    EXPECT_TRUE(audio.isPreloaded("other.ogg"));
    audio.playBackgroundMusic("music.wav", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // The volume was set before there was a device and still reaches the mixer, 0.5 of 128.
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
}

// A device that cannot be opened ahead is said once, and the run plays silently; one
// ended while it opens is closed, and a later sound opens it again.
TEST_F(SdlMixerTest, AnOpeningAheadThatFailsOrIsEndedLeavesNothingBehind) {
    {
        options.driver = "no-such-driver";
        log::startCapture();
        log::clearCaptured();
        SdlMixerAudioBackend audio(options);
        audio.openAhead();
        audio.preloadEffect("tone.ogg");
        ASSERT_TRUE(settled(audio));
        EXPECT_FALSE(audio.isDeviceOpen());
        // A preload waiting for a device that fails is dropped, not left pending.
        EXPECT_FALSE(audio.isPreloaded("tone.ogg"));
        EXPECT_EQ(loop(audio), kInvalidSoundId);
        std::size_t silent = 0;
        // The sound played after the failure is included in the count, so it must not have logged
        // the phrase a second time.
        for (const log::Entry& e : log::captured()) silent += e.text.find("playing silently") != std::string::npos;
        log::stopCapture();
        EXPECT_EQ(silent, 1u);
    }
    options.driver = "dummy";
    Gate gate;
    options.beforeOpeningAhead = [&gate] { gate.wait(); };
    SdlMixerAudioBackend audio(options);
    audio.openAhead();
    audio.preloadEffect("tone.ogg");
    // Released right before end(), so the opening may be at any point when it is ended; the result
    // must be the same in each case, with the waiting preload discarded.
    gate.release();
    audio.end();
    EXPECT_FALSE(audio.isOpeningAhead());
    EXPECT_FALSE(audio.isDeviceOpen());
    EXPECT_FALSE(audio.isPreloaded("tone.ogg"));
    EXPECT_EQ(audio.loadedEffectCount(), 0u);
    // The backend is not spent: the next sound opens the device in the ordinary way.
    EXPECT_EQ(audio.effectState(loop(audio)), Effect::Playing);
    EXPECT_TRUE(audio.isDeviceOpen());
}

}  // namespace
