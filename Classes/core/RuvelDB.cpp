#include "core/RuvelDB.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>

#include "storage/UserDefault.h"

using engine::UserDefault;

// A replaceable clock, from which setStartModule takes its date.
std::function<std::time_t()> RuvelDB::now = [] { return std::time(nullptr); };

namespace {

constexpr int kMaxTrophies = 10;
constexpr int kMaxUsing = 999;

std::string key(const char* prefix, int n) { return prefix + std::to_string(n); }
int getInt(const std::string& k) { return UserDefault::getInstance()->getIntegerForKey(k.c_str(), 0); }
void setInt(const std::string& k, int v) { UserDefault::getInstance()->setIntegerForKey(k.c_str(), v); }

// Stored counters may hold anything (an old build, a hand-edited store): sums stop at
// the int range instead of wrapping.
int add(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}
// One transaction from read to write: a second game on the same store adding at the same
// moment waits, and neither addition is lost.
int change(const std::string& k, const std::function<int(int)>& f) {
    return UserDefault::getInstance()->changeIntegerForKey(k.c_str(), 0, f);
}
void addTo(const std::string& k, int v) {
    change(k, [v](int old) { return add(old, v); });
}
void countUpTo(const std::string& k, int most) {
    change(k, [most](int old) { return std::min(add(old, 1), most); });
}

// Two or more digits: parts of 9 or less get one leading zero.
std::string padded(int v) { return (v <= 9 ? "0" : "") + std::to_string(v); }

}  // namespace

int RuvelDB::getUserXP() { return getInt("UserXP"); }
void RuvelDB::incrementUserXP(int points) { addTo("UserXP", points); }

int RuvelDB::getTrophyTagModule(int n) { return getInt(key("trophyTag", n)); }
void RuvelDB::setTrophyTagModule(int n) { countUpTo(key("trophyTag", n), kMaxTrophies); }

void RuvelDB::setStartModule(int n) {
    // The first start date is kept: one non-zero part is enough to block a later write.
    if (getInt(key("start_d", n)) != 0 || getInt(key("start_m", n)) != 0 || getInt(key("start_y", n)) != 0) return;
    std::time_t t = now();
    std::tm local{};
    localtime_r(&t, &local);
    setInt(key("start_d", n), local.tm_mday);
    // localtime_r counts months from 0 and years from 1900, so March is stored as 3 and a tm_year
    // of 124 as 2024.
    setInt(key("start_m", n), local.tm_mon + 1);
    setInt(key("start_y", n), local.tm_year + 1900);
}

std::string RuvelDB::getStartModule(int n) {
    int d = getInt(key("start_d", n)), m = getInt(key("start_m", n)), y = getInt(key("start_y", n));
    if (d == 0 && m == 0 && y == 0) return "-";
    return padded(d) + "-" + padded(m) + "-" + std::to_string(y);
}

void RuvelDB::setLengthModule(int n, int seconds) {
    int s = seconds % 60;
    int m = seconds / 60;
    int h = 0;
    // Exactly 60 minutes are stored as 60 minutes; no carry is made between the parts.
    if (m > 60) {
        h = m / 60;
        m = m % 60;
    }
    // Each part is added to its own total: 3725 seconds add 1, 2 and 5.
    addTo(key("length_h", n), h);
    addTo(key("length_m", n), m);
    addTo(key("length_s", n), s);
}

std::string RuvelDB::getLengthModule(int n) {
    // Two runs of 45 seconds read "00:00:90".
    return padded(getInt(key("length_h", n))) + ":" + padded(getInt(key("length_m", n))) + ":" +
           padded(getInt(key("length_s", n)));
}

void RuvelDB::setUsedModule(int n) { addTo(key("used", n), 1); }
std::string RuvelDB::getUsedModule(int n) { return std::to_string(getInt(key("used", n))) + " X"; }

bool RuvelDB::setHighScoresModule(int n, int score) {
    bool raised = false;
    const int stored = change(key("highscore", n), [&](int old) {
        raised = old < score;
        return raised ? score : old;
    });
    return raised && stored == score;
}

int RuvelDB::getHighScores(int n) { return getInt(key("highscore", n)); }
std::string RuvelDB::getHighScoresModule(int n) { return std::to_string(getHighScores(n)); }

void RuvelDB::incrementUsing(const std::string& k) { countUpTo(k, kMaxUsing); }
int RuvelDB::getUsing(const std::string& k) { return getInt(k); }
