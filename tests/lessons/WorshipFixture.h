#pragma once
// Shared fixture of the ablution, prayer and remembrance lessons: their pictures at sizes
// like the game's (the menu pictures tall enough that neighbours overlap a little, as
// the game's do), their sounds, and a helper that tells a voice from an effect.

#include <string>
#include <vector>

#include "lessons/LessonFixture.h"

namespace lessontest {

inline std::vector<testsupport::FixtureFrame> worshipFrames() {
    std::vector<testsupport::FixtureFrame> f = {
        {"TitleTataCaraWudhu.png", 560, 80}, {"TitleTataCaraShalat.png", 560, 80}, {"TitleDzikir.png", 560, 80},
        {"NiatWudhu.png", 500, 110},         {"GerakanWudhu.png", 500, 110},      {"DoaSetelahWudhu.png", 500, 110},
        {"TextArabNiat.png", 600, 60},       {"TextArtiNiat.png", 600, 60},       {"TextLatinNiat.png", 600, 60},
        {"PanelGerakan.png", 700, 120},      {"TextArabSetelah.png", 600, 200},   {"TextLatinSetelah.png", 600, 200},
        {"TextArtiSetelah.png", 600, 200},   {"ButtonUp1.png", 90, 90},           {"ButtonUp2.png", 90, 90},
        {"ButtonDown1.png", 90, 90},         {"ButtonDown2.png", 90, 90},         {"TataCaraShalat.png", 500, 110},
        {"GerakanShalat.png", 500, 110},     {"TextTataCaraShalat.png", 600, 200},
    };
    for (int k = 1; k <= 10; ++k) {
        f.push_back({"GerakanWudhu" + std::to_string(k) + ".png", 200, 300});
        f.push_back({"TextGerakanWudhu" + std::to_string(k) + ".png", 600, 80});
    }
    for (int k = 1; k <= 12; ++k) {
        f.push_back({"GerakanShalat" + std::to_string(k) + ".png", 300, 250});
        f.push_back({"TextGerakanShalat" + std::to_string(k) + ".png", 600, 80});
    }
    for (int k = 1; k <= 3; ++k) {
        const std::string n = "Dzikir" + std::to_string(k);
        f.push_back({n + "Arab.png", 600, 100});
        f.push_back({n + "Latin.png", 600, 60});
        f.push_back({n + "Arti.png", 600, 60});
    }
    return f;
}

class WorshipFixture : public LessonFixture {
protected:
    explicit WorshipFixture(float width = 1366.f) : LessonFixture(width) {
        h->addPack("Worship", worshipFrames());
        RuvelRes::loadTexturePack("Worship");
        for (const char* e : {"sfx/wudhu_doa_sebeluim", "sfx/wudhu_doa_sesudah", "sfx/dzikir1", "sfx/dzikir2",
                              "sfx/dzikir3"})
            h->addSound(e);
        for (const char* v : {"wudhu_niat", "wudhu_gerakan", "wudhu_setelah", "sholat_tata_cara", "sholat_gerakan"})
            h->addSound(std::string("sfx/voices_id/") + v);
        for (int k = 1; k <= 10; ++k) h->addSound("sfx/voices_id/wudhu" + std::to_string(k));
        for (int k = 1; k <= 12; ++k) h->addSound("sfx/voices_id/sholat" + std::to_string(k));
    }

    // Whether the last sound of that name was played from the voice folder.
    bool isVoice(const std::string& what) const {
        bool voice = false;
        for (const engine::AudioEvent& e : h->audio().events())
            if (e.kind == engine::AudioEvent::Kind::PlayEffect &&
                e.path.find("/" + what + ".ogg") != std::string::npos)
                voice = e.path.find("voices_id/") != std::string::npos;
        return voice;
    }
    // The slide or fade under way, if any.
    engine::TransitionScene::Kind transitionKind() const { return transition()->getKind(); }
};

}  // namespace lessontest
