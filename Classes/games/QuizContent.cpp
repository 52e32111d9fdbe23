/*
 * Turns a category number into the quiz's names, texts, waits and questions, from fixed tables and
 * without keeping any state. Each lookup passes its number through validCategory, so one out of
 * range gets category 1's data instead of an index past the table. Items are zero-based indices,
 * while the picture and sound names count from 1. Chance enters only through the draw function
 * handed to drawQuestion, so a scripted one gives a repeatable question.
 */
#include "games/QuizContent.h"

#include <cstddef>

namespace {

struct Category {
    const char* title;
    char letter;
    int items;
    const char* soundPrefix;  // null: the category's items have no sounds of their own
};

// Row k - 1 belongs to category k, so moving a row renumbers the categories. The item count bounds
// both the draws and the generated names: 7 gives ButtonJawabanE1 to ButtonJawabanE7.
const Category kCategories[QuizContent::kLastCategory] = {
    {"Tebak Tugas Malaikat", 'A', 10, nullptr},
    {"Deder Idade Raru", 'B', 28, "sfx/hijaiyah"},
    {"Tebak Angka Arab", 'C', 20, "sfx/angka"},
    // The letters do not follow the categories: the days use E and the 99 names D.
    {"Tebak Hari dalam Islam", 'E', 7, "sfx/hari"},
    {"Tebak Bulan dalam Islam", 'F', 12, "sfx/bulan"},
    {"Tebak Asmaul Husna", 'D', 99, "sfx/ah"},
};

// Indices 6 and 7 hold the same text, so a question offering both would have two fitting answers;
// drawQuestion keeps them apart.
const char* const kDuties[10] = {
    "Menyampaikan wahyu",
    "Menyebarkan rejeki dan hujan",
    "Meniup sangkakala",
    "Mencabut nyawa",
    "Mencatat amal baik",
    "Mencatat amal buruk",
    "Menanyakan amal perbuatan manusia di alam kubur",
    "Menanyakan amal perbuatan manusia di alam kubur",
    "Menjaga pintu neraka",
    "Menjaga pintu surga",
};

const Category& category(int k) { return kCategories[QuizContent::validCategory(k) - 1]; }

std::string numbered(const std::string& prefix, int n) { return prefix + std::to_string(n); }

}  // namespace

int QuizContent::validCategory(int k) { return k >= kFirstCategory && k <= kLastCategory ? k : kFirstCategory; }

std::string QuizContent::title(int k) { return category(k).title; }

int QuizContent::itemCount(int k) { return category(k).items; }

std::vector<std::string> QuizContent::itemPictures(int k) {
    const Category& c = category(k);
    std::vector<std::string> names;
    for (int i = 1; i <= c.items; ++i) names.push_back(numbered(std::string("ButtonJawaban") + c.letter, i));
    return names;
}

std::vector<std::string> QuizContent::itemSounds(int k) {
    const Category& c = category(k);
    std::vector<std::string> names;
    if (!c.soundPrefix) return names;
    for (int i = 1; i <= c.items; ++i) names.push_back(numbered(c.soundPrefix, i));
    return names;
}

std::vector<std::string> QuizContent::dutyTexts(int k) {
    if (validCategory(k) != 1) return {};
    return std::vector<std::string>(std::begin(kDuties), std::end(kDuties));
}

QuizContent::Question QuizContent::drawQuestion(int k, const Draw& draw) {
    k = validCategory(k);
    const int last = itemCount(k) - 1;
    int c1 = draw(0, last);
    int c2 = draw(0, last);
    int c3 = draw(0, last);
    // The pair rule holds for the whole question once a first draw hits the pair.
    const bool pairRule = k == 1 && (isPairItem(c1) || isPairItem(c2) || isPairItem(c3));

    // Draws of 6, 7 and 2 in category 1 set the pair rule, so c2 is redrawn until it is neither 6
    // nor 7.
    if (c2 == c1 || (pairRule && isPairItem(c1) && isPairItem(c2))) {
        do c2 = draw(0, last);
        while (c2 == c1 || (pairRule && isPairItem(c2)));
    }

    // Read only once c2 has settled, since its redraw can change whether the pair is on show.
    const bool pairShown = isPairItem(c1) || isPairItem(c2);
    if (pairRule) {
        // With 6 and 2 already chosen, a c3 of 7 is redrawn; with 3 and 2 it may stay.
        if (c3 == c1 || c3 == c2 || (isPairItem(c3) && pairShown)) {
            do c3 = draw(0, last);
            while (c3 == c1 || c3 == c2 || isPairItem(c3));
        }
    } else {
        // c2's redraw may have landed on the pair: c3 must then keep off its partner.
        while (c3 == c1 || c3 == c2 || (k == 1 && isPairItem(c3) && pairShown)) c3 = draw(0, last);
    }

    Question q;
    q.choices = {c1, c2, c3};
    // The answer is an item index, not a slot: choices 4, 9, 1 and a draw of 1 make it 9.
    q.answer = q.choices[static_cast<std::size_t>(draw(0, 2))];
    return q;
}

float QuizContent::introWait(int k) {
    switch (validCategory(k)) {
        case 1: return 3.25f;
        case 2:
        case 4: return 1.55f;
        case 6: return 2.45f;
        default: return 2.25f;
    }
}

float QuizContent::questionWait(int k, int answer) {
    switch (validCategory(k)) {
        case 1:
            // The shared duty is the longest sentence, the rain and provision the next.
            if (isPairItem(answer)) return 3.25f;
            return answer == 1 ? 2.25f : 2.f;
        case 4: return 0.75f;
        default: return 0.5f;
    }
}

float QuizContent::popFactor(int k) {
    const int c = validCategory(k);
    // Factor 1 puts the pops at 0.25, 1.25 and 2.25 s, leaving room for the names popVoice gives
    // these two categories; 0.25 puts them at about 0.06, 0.31 and 0.56 s.
    return c == 1 || c == 4 ? 1.f : 0.25f;
}

namespace {
std::string soundOf(int item, const std::vector<std::string>& sounds) {
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (item < 0 || static_cast<std::size_t>(item) >= sounds.size()) return {};
    return sounds[static_cast<std::size_t>(item)];
}
}  // namespace

std::string QuizContent::questionSound(int k, int answer, const std::vector<std::string>& sounds) {
    switch (validCategory(k)) {
        case 1: return numbered("sfx/voices_id/malaikat_tugas_", answer + 1);
        case 4: return numbered("sfx/voices_id/hari_", answer + 1);
        default: return soundOf(answer, sounds);
    }
}

std::string QuizContent::introVoice(int k) { return numbered("sfx/voices_id/quest_bermain_", validCategory(k)); }

std::string QuizContent::popVoice(int k, int item, const std::vector<std::string>& sounds) {
    switch (validCategory(k)) {
        case 1: return numbered("sfx/malaikat_nama_", item + 1);
        case 4: return soundOf(item, sounds);
        default: return {};
    }
}
