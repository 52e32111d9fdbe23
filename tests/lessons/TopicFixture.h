#pragma once
// Shared fixture of the tests of the topics after the pillars of Islam: a pack with every
// picture their scenes show (item pictures at their real sizes, or all of one large
// size so that neighbours overlap), every sound they play, and the sounds heard told
// apart as voices and effects.

#include <string>
#include <vector>

#include "lessons/LessonExploreScene.h"
#include "lessons/LessonFixture.h"
#include "lessons/LessonPageScene.h"

namespace lessontest {

// Pictures numbered 1..count after one pattern.
inline void addNumbered(std::vector<testsupport::FixtureFrame>& f, const char* pattern, int count, int w, int h) {
    std::string p = pattern;
    const auto at = p.find("%d");
    for (int k = 1; k <= count; ++k) f.push_back({p.substr(0, at) + std::to_string(k) + p.substr(at + 2), w, h});
}

inline const char* const kCaliphPortraits[] = {"AbuBakarAshShiddiq.png", "UmarBinKhattab.png", "UtsmanBinAffan.png",
                                               "AliBinThalib.png"};
inline const char* const kCaliphTexts[] = {"TextAbuBakarAshShiddiq.png", "TextUmarBinKhattab.png",
                                           "TextUtsmanbinAffan.png", "TextAliBinThalib.png"};

// `itemSize` > 0 makes every item picture that square, else each has half its real size:
// none of them overlaps either way, and the pack is quicker to write.
inline std::vector<testsupport::FixtureFrame> topicFrames(int itemSize) {
    std::vector<testsupport::FixtureFrame> f;
    auto size = [itemSize](int real) { return itemSize > 0 ? itemSize : real / 2; };
    for (const char* t : {"TitleRukunIman.png", "TitleMalaikatDanTugasnya.png", "TitleHurufArab.png",
                          "TitleAngkaArab.png", "TitleNabiDanRasul.png", "TitleUlulAzmi.png",
                          "TitleKhulafaurRasyidin.png"})
        f.push_back({t, 560, 80});
    addNumbered(f, "RukunImanNomor%d.png", 6, size(140), size(150));
    addNumbered(f, "RukunIman%d.png", 6, 240, 300);
    addNumbered(f, "Malaikat%d.png", 10, size(340), size(290));
    addNumbered(f, "HurufArab%d.png", 28, size(280), size(280));
    addNumbered(f, "Angka%d.png", 20, size(280), size(280));
    addNumbered(f, "Nabi%d.png", 25, size(380), size(380));
    f.push_back({"ButtonUlulAzmi1.png", 280, 56});
    f.push_back({"ButtonUlulAzmi2.png", 280, 56});
    f.push_back({"TextUlulAzmi.png", 700, 170});
    for (const char* p : kCaliphPortraits) f.push_back({p, size(420), size(80)});
    for (const char* p : kCaliphTexts) f.push_back({p, 640, 200});
    return f;
}

class TopicFixture : public LessonFixture {
protected:
    explicit TopicFixture(float width = 1366.f, int itemSize = 0) : LessonFixture(width) {
        // In packs of a few dozen frames: one sheet of them all at 600 square would be
        // larger than a texture may be.
        const std::vector<testsupport::FixtureFrame> frames = topicFrames(itemSize);
        constexpr std::size_t kPerPack = 40;
        for (std::size_t first = 0; first < frames.size(); first += kPerPack) {
            const std::string name = "Topics" + std::to_string(first / kPerPack);
            const auto end = frames.begin() + static_cast<std::ptrdiff_t>(std::min(frames.size(), first + kPerPack));
            h->addPack(name, std::vector<testsupport::FixtureFrame>(frames.begin() + static_cast<std::ptrdiff_t>(first), end));
            RuvelRes::loadTexturePack(name);
        }
        auto voices = [this](const char* base, int count) {
            for (int k = 1; k <= count; ++k) h->addSound(std::string("sfx/voices_id/") + base + std::to_string(k));
        };
        auto effects = [this](const char* base, int count) {
            for (int k = 1; k <= count; ++k) h->addSound(std::string("sfx/") + base + std::to_string(k));
        };
        voices("iman", 6);
        voices("malaikat", 10);
        voices("nabi", 25);
        voices("ulul_azmi", 3);
        effects("hijaiyah", 28);
        effects("angka", 20);
        effects("khulafaur", 4);
        h->addSound("sfx/voices_id/iman_quest");
    }

    // A fresh scene made by `make`, run as LessonFixture::run does.
    engine::Node* open(engine::Scene* (*make)()) {
        engine::Scene* scene = make();
        if (h->scene())
            engine::Director::getInstance()->replaceScene(scene);
        else
            engine::Director::getInstance()->runWithScene(scene);
        h->frames(1);
        start = h->now() + kFrame;
        return h->layer();
    }

    // What was heard (from `from` on, when given), in order: "stop", "v:<voice>" or "e:<effect>".
    std::vector<std::string> sounds(double from = -1e9) const {
        std::vector<std::string> out;
        for (const engine::AudioEvent& e : h->audio().events()) {
            if (e.time - start < from - 1e-9) continue;
            if (e.kind == engine::AudioEvent::Kind::StopAll) out.push_back("stop");
            if (e.kind != engine::AudioEvent::Kind::PlayEffect) continue;
            std::string path = e.path;
            if (path.rfind("sfx/", 0) == 0) path = path.substr(4);
            if (path.size() > 4 && path.compare(path.size() - 4, 4, ".ogg") == 0) path.resize(path.size() - 4);
            const std::string voices = "voices_id/";
            if (path.rfind(voices, 0) == 0)
                out.push_back("v:" + path.substr(voices.size()));
            else
                out.push_back("e:" + path);
        }
        return out;
    }
    // The time of the last event heard, on the scene's clock, or -1.
    double lastSoundTime() const {
        const auto& events = h->audio().events();
        return events.empty() ? -1.0 : events.back().time - start;
    }
    // A press on a button as a finger would: down and up on its centre.
    void press(const engine::Node* button) { tapOn(button); }
};

}  // namespace lessontest
