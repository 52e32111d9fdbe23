#pragma once
// The child's progress in the key-value store: experience points and per-module
// counters (trophies, first-play date, play time, uses, high score).

#include <ctime>
#include <functional>
#include <string>

class RuvelDB {
public:
    static int getUserXP();
    static void incrementUserXP(int points);

    static int getTrophyTagModule(int n);
    static void setTrophyTagModule(int n);
    static void setStartModule(int n);
    static std::string getStartModule(int n);
    static void setLengthModule(int n, int seconds);
    static std::string getLengthModule(int n);
    static void setUsedModule(int n);
    static std::string getUsedModule(int n);
    static bool setHighScoresModule(int n, int score);
    static int getHighScores(int n);
    static std::string getHighScoresModule(int n);
    static void incrementUsing(const std::string& key);
    static int getUsing(const std::string& key);

    // The clock that dates a module's first start; tests set a fixed one.
    static std::function<std::time_t()> now;
};
