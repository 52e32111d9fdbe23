#pragma once
// What the six timed quizzes ask about: per category its game title, item pictures and
// sounds, the angels' duty texts, the waits of the question chain, and the drawing of
// one question (three different items and the answer among them).

#include <array>
#include <functional>
#include <string>
#include <vector>

class QuizContent {
public:
    static constexpr int kFirstCategory = 1;
    static constexpr int kLastCategory = 6;
    // Category 1's items 7 and 8 (indices 6 and 7) share one duty text, so one
    // question never offers both.
    static constexpr int kPairFirst = 6;
    static constexpr int kPairSecond = 7;

    struct Question {
        std::array<int, 3> choices{};
        int answer = 0;
    };
    // A uniform draw from low to high, both included.
    using Draw = std::function<int(int low, int high)>;

    // Anything but 1..6 counts as category 1 (only the chooser writes the category).
    static int validCategory(int category);
    // "Tebak Tugas Malaikat", ...
    static std::string title(int category);
    // "ButtonJawabanA1" ... (without folder and extension).
    static std::vector<std::string> itemPictures(int category);
    // "sfx/hijaiyah1" ...; empty in category 1.
    static std::vector<std::string> itemSounds(int category);
    // The ten duties of category 1, by item; empty in the others.
    static std::vector<std::string> dutyTexts(int category);
    static int itemCount(int category);

    // Three draws, the redraws the duty pair and repeats call for, then the answer's draw.
    static Question drawQuestion(int category, const Draw& draw);
    static bool isPairItem(int item) { return item == kPairFirst || item == kPairSecond; }

    // Seconds from the intro voice to the question, and from the question to the choices.
    static float introWait(int category);
    static float questionWait(int category, int answer);
    // The pop spacing factor: pops come at 0.25, 1.25 and 2.25 times it after the choices.
    static float popFactor(int category);

    // The sound that puts the question (the repeat button plays it again); empty when
    // the answer has no sound.
    static std::string questionSound(int category, int answer, const std::vector<std::string>& itemSounds);
    static std::string introVoice(int category);
    // After "sfx/pop": the item's name or day in categories 1 and 4, nothing otherwise.
    static std::string popVoice(int category, int item, const std::vector<std::string>& itemSounds);
};
