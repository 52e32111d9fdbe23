/*
 * Checks a key-value store kept in an SQLite file: first that values survive, convert and delete
 * as expected, then what is left after damage, a read-only folder, a full disk or a killed writer.
 * The fixture points the writable path at a new temporary folder and captures the log. The store
 * is a single shared instance, so destroying it closes the file and the next access opens it
 * again; tests use that to play several runs in one process. It has to be destroyed before its
 * files are changed from outside and before a fork.
 */
#include <gtest/gtest.h>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "storage/UserDefault.h"

#include <sqlite3.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::FileUtils;
using engine::UserDefault;

namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An instance left by an earlier test would still hold its old file, so it goes before the
        // path changes.
        UserDefault::destroyInstance();
        std::string templ = (fs::temp_directory_path() / "userdefault-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, which is why it is handed the
        // string's own buffer. The fatal check keeps the test body from running without a folder.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        _dir = templ + "/";
        FileUtils::getInstance().setWritablePath(_dir);
        // Many tests provoke errors on purpose. They are captured for checking instead of filling
        // the test output.
        engine::log::setEchoToStderr(false);
        engine::log::clearCaptured();
        engine::log::startCapture();
    }
    void TearDown() override {
        // Close the store before its folder is deleted, then undo the process-wide settings for
        // the tests that follow.
        UserDefault::destroyInstance();
        FileUtils::getInstance().setWritablePath("");
        engine::log::stopCapture();
        engine::log::clearCaptured();
        engine::log::setEchoToStderr(true);
        std::error_code ec;
        // With an error code passed in, a failed removal does not throw out of the teardown.
        fs::remove_all(_dir, ec);
    }

    // Asks for the instance at each call, so it stays right after a reopen. A reference kept from
    // before would dangle.
    static UserDefault& ud() { return *UserDefault::getInstance(); }
    // Stands in for a restart of the game: what is read afterwards has to come from the file.
    static void reopen() {
        UserDefault::destroyInstance();
        UserDefault::getInstance();
    }
    static bool loggedError() {
        // Only entries of the engine channel that name the store count. Tests clear the capture
        // first when they care about one run alone.
        for (const auto& e : engine::log::captured())
            if (e.channel == engine::log::Entry::Channel::Engine && e.text.find("UserDefault") != std::string::npos)
                return true;
        return false;
    }

    // Ends in a slash, so file names are appended directly.
    std::string _dir;
};

TEST_F(UserDefaultTest, FileLivesInTheWritableFolder) {
    EXPECT_EQ(UserDefault::getFilePath(), _dir + "UserDefault.sqlite");
    ud().setIntegerForKey("k", 1);
    EXPECT_TRUE(fs::is_regular_file(_dir + "UserDefault.sqlite"));
    EXPECT_FALSE(ud().isInMemory());
    EXPECT_FALSE(loggedError());
}

TEST_F(UserDefaultTest, EveryTypeSurvivesAReopen) {
    // The first literal is 21 bytes long and the count of 22 takes in its terminating zero; the
    // second part begins with another zero. The text is thus 32 bytes with two zeros inside, and
    // code that stops at a zero would lose the end.
    const std::string text = std::string("line1\nline2 \xF0\x9F\x8E\x88 tab\t", 22) + std::string("\0after-nul", 10);
    ud().setBoolForKey("bool", true);
    ud().setIntegerForKey("intMin", INT_MIN);
    ud().setIntegerForKey("intMax", INT_MAX);
    ud().setFloatForKey("float", 0.1f);
    ud().setFloatForKey("floatMax", FLT_MAX);
    // The sum is not exactly 0.3, and the comparison below is exact, so a store that rounds to
    // fewer than 17 digits fails here.
    ud().setDoubleForKey("double", 0.1 + 0.2);
    ud().setDoubleForKey("tiny", DBL_MIN / 4);  // subnormal
    ud().setDoubleForKey("inf", -INFINITY);
    ud().setStringForKey("string", text);
    ud().setStringForKey("emptyString", "");
    reopen();

    EXPECT_TRUE(ud().getBoolForKey("bool"));
    EXPECT_EQ(ud().getIntegerForKey("intMin"), INT_MIN);
    EXPECT_EQ(ud().getIntegerForKey("intMax"), INT_MAX);
    EXPECT_EQ(ud().getFloatForKey("float"), 0.1f);
    EXPECT_EQ(ud().getFloatForKey("floatMax"), FLT_MAX);
    EXPECT_EQ(ud().getDoubleForKey("double"), 0.1 + 0.2);
    EXPECT_EQ(ud().getDoubleForKey("tiny"), DBL_MIN / 4);
    EXPECT_EQ(ud().getDoubleForKey("inf"), -INFINITY);
    EXPECT_EQ(ud().getStringForKey("string", "default"), text);
    EXPECT_EQ(ud().getStringForKey("emptyString", "default"), "");
    EXPECT_TRUE(ud().hasKey("emptyString"));
}

TEST_F(UserDefaultTest, NanIsStoredToo) {
    // SQLite turns a bound NaN into NULL; the key must still exist and read back NaN.
    ud().setDoubleForKey("nan", NAN);
    ud().setFloatForKey("nanf", NAN);
    EXPECT_TRUE(ud().hasKey("nan"));
    // The defaults are ordinary numbers, so a NaN can come only from the store.
    EXPECT_TRUE(std::isnan(ud().getDoubleForKey("nan", 1.0)));
    EXPECT_TRUE(std::isnan(ud().getFloatForKey("nanf", 1.f)));
}

TEST_F(UserDefaultTest, AbsentKeysGiveTheDefaultOfEachRead) {
    EXPECT_FALSE(ud().hasKey("none"));
    EXPECT_EQ(ud().getBoolForKey("none"), false);
    EXPECT_EQ(ud().getBoolForKey("none", true), true);
    EXPECT_EQ(ud().getIntegerForKey("none"), 0);
    EXPECT_EQ(ud().getIntegerForKey("none", 42), 42);
    EXPECT_EQ(ud().getIntegerForKey("none", -3), -3);
    EXPECT_EQ(ud().getFloatForKey("none", 2.5f), 2.5f);
    EXPECT_EQ(ud().getDoubleForKey("none", -1.25), -1.25);
    EXPECT_EQ(ud().getStringForKey("none"), "");
    EXPECT_EQ(ud().getStringForKey("none", "fallback"), "fallback");
    // A null key is treated as absent, and writing one is ignored.
    ud().setIntegerForKey(nullptr, 5);
    EXPECT_EQ(ud().getIntegerForKey(nullptr, 9), 9);
    EXPECT_FALSE(ud().hasKey(nullptr));
}

// Each row stores one value under one type and reads it back as all the others. Fractions are cut
// toward zero (-2.75 gives -2) and numbers too large for an int stop at its limit (1e20 gives
// INT_MAX). Strings convert whole or not at all: "12abc" gives the default 77, not 12. "true" and
// "false" count for the integer read as 1 and 0, but not for the double read.
TEST_F(UserDefaultTest, ReadingAnotherTypeConverts) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing.
        void (*store)(UserDefault&);
        bool asBool;
        int asInt;
        double asDouble;
        const char* asString;
    };
    // Defaults for the reads below are deliberately odd, to show when a conversion gave up.
    const Case cases[] = {
        {"int 5", [](UserDefault& u) { u.setIntegerForKey("k", 5); }, true, 5, 5.0, "5"},
        {"int 0", [](UserDefault& u) { u.setIntegerForKey("k", 0); }, false, 0, 0.0, "0"},
        {"int -2", [](UserDefault& u) { u.setIntegerForKey("k", -2); }, true, -2, -2.0, "-2"},
        {"bool true", [](UserDefault& u) { u.setBoolForKey("k", true); }, true, 1, 1.0, "true"},
        {"bool false", [](UserDefault& u) { u.setBoolForKey("k", false); }, false, 0, 0.0, "false"},
        {"double 2.75", [](UserDefault& u) { u.setDoubleForKey("k", 2.75); }, true, 2, 2.75, "2.75"},
        {"double -2.75", [](UserDefault& u) { u.setDoubleForKey("k", -2.75); }, true, -2, -2.75, "-2.75"},
        {"double 1e20", [](UserDefault& u) { u.setDoubleForKey("k", 1e20); }, true, INT_MAX, 1e20, "1e+20"},
        {"float 0.5", [](UserDefault& u) { u.setFloatForKey("k", 0.5f); }, true, 0, 0.5, "0.5"},
        {"float 0.1", [](UserDefault& u) { u.setFloatForKey("k", 0.1f); }, true, 0, double(0.1f), "0.1"},
        {"string 12", [](UserDefault& u) { u.setStringForKey("k", "12"); }, true, 12, 12.0, "12"},
        {"string 0", [](UserDefault& u) { u.setStringForKey("k", "0"); }, false, 0, 0.0, "0"},
        {"string -3.5", [](UserDefault& u) { u.setStringForKey("k", "-3.5"); }, true, -3, -3.5, "-3.5"},
        {"string true", [](UserDefault& u) { u.setStringForKey("k", "true"); }, true, 1, 77.0, "true"},
        {"string false", [](UserDefault& u) { u.setStringForKey("k", "false"); }, false, 0, 77.0, "false"},
        {"string abc", [](UserDefault& u) { u.setStringForKey("k", "abc"); }, true, 77, 77.0, "abc"},
        {"string 12abc", [](UserDefault& u) { u.setStringForKey("k", "12abc"); }, true, 77, 77.0, "12abc"},
        {"string empty", [](UserDefault& u) { u.setStringForKey("k", ""); }, true, 77, 77.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes the same key, so each also replaces a value that often has another
        // type.
        c.store(ud());
        EXPECT_EQ(ud().getBoolForKey("k", true), c.asBool);
        EXPECT_EQ(ud().getIntegerForKey("k", 77), c.asInt);
        EXPECT_EQ(ud().getDoubleForKey("k", 77.0), c.asDouble);
        // The table has no float column: a float read must equal the double read narrowed to
        // float. A stored 0.1f reads as the wider double(0.1f), yet as text it is the short "0.1".
        EXPECT_EQ(ud().getFloatForKey("k", 77.f), static_cast<float>(c.asDouble));
        EXPECT_EQ(ud().getStringForKey("k", "dflt"), c.asString);
    }
}

TEST_F(UserDefaultTest, OverwriteAndDelete) {
    ud().setIntegerForKey("level", 3);
    ud().setIntegerForKey("level", 4);
    EXPECT_EQ(ud().getIntegerForKey("level"), 4);
    ud().setStringForKey("level", "five");  // a new type replaces the old value
    EXPECT_EQ(ud().getStringForKey("level"), "five");
    // Neither the new text nor the old 4 is returned as an integer: the text does not convert and
    // the earlier value is gone.
    EXPECT_EQ(ud().getIntegerForKey("level", -1), -1);

    ud().setBoolForKey("other", true);
    ud().deleteValueForKey("level");
    // Deleting a key that was never set does nothing and leaves the others alone.
    ud().deleteValueForKey("never-set");
    EXPECT_FALSE(ud().hasKey("level"));
    EXPECT_EQ(ud().getIntegerForKey("level", 8), 8);
    EXPECT_TRUE(ud().getBoolForKey("other"));
    ud().flush();
    reopen();
    EXPECT_FALSE(ud().hasKey("level"));
    EXPECT_TRUE(ud().getBoolForKey("other"));
}

// The function passed in gets the current value converted to an integer, or the default 5 if there
// is none or it does not convert. Its result is stored as an integer and returned: true is seen as
// 1 and becomes "2", 2.75 is seen as 2 and becomes "3".
TEST_F(UserDefaultTest, AChangeReadsAsAnIntegerAndStoresOne) {
    struct Case {
        const char* name;
        void (*store)(UserDefault&);  // null: the key is absent
        int seen;                     // what the change is given (default 5)
        const char* after;            // the stored value read as a string, once 1 is added
    };
    const Case cases[] = {
        {"absent", nullptr, 5, "6"},
        {"int", [](UserDefault& u) { u.setIntegerForKey("k", 41); }, 41, "42"},
        {"bool", [](UserDefault& u) { u.setBoolForKey("k", true); }, 1, "2"},
        {"double", [](UserDefault& u) { u.setDoubleForKey("k", 2.75); }, 2, "3"},
        {"number string", [](UserDefault& u) { u.setStringForKey("k", "12"); }, 12, "13"},
        {"other string", [](UserDefault& u) { u.setStringForKey("k", "abc"); }, 5, "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the case before stored, which the absent case depends on.
        ud().deleteValueForKey("k");
        if (c.store) c.store(ud());
        // No case expects -1, so it also shows whether the function was called.
        int seen = -1;
        EXPECT_EQ(ud().changeIntegerForKey("k", 5, [&](int v) { return (seen = v) + 1; }), c.seen + 1);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(ud().getStringForKey("k"), c.after);
    }
    // Giving the value back changes nothing, not even how it is stored.
    ud().setStringForKey("k", "12");
    EXPECT_EQ(ud().changeIntegerForKey("k", 0, [](int v) { return v; }), 12);
    EXPECT_EQ(ud().getStringForKey("k"), "12");
    // With a null key the default comes back as it is, 3 and not 4, since there is nothing to
    // change.
    EXPECT_EQ(ud().changeIntegerForKey(nullptr, 3, [](int v) { return v + 1; }), 3);
    reopen();
    EXPECT_EQ(ud().getStringForKey("k"), "12");
    EXPECT_FALSE(loggedError());
}

// Keys must reach the database as data, not as part of a statement or a pattern. The list has
// quotes, whole SQL fragments, parameter markers, format codes, multi-byte text and a key of 2000
// characters.
TEST_F(UserDefaultTest, HostileKeysAreStoredLiterally) {
    const std::vector<std::string> keys = {
        "",
        "'",
        "\"",
        "a'b\"c",
        "k'; DROP TABLE data; --",
        "x') OR 1=1 --",
        "?1",
        ":name",
        "%s%n%d",
        "semi;colon",
        "\xE5\xAD\xA6\xE7\xBF\x92 \xF0\x9F\xA6\x8A",  // CJK and an emoji
        std::string(2000, 'L'),
        "trailing space ",
        "Key",
        "key",  // case matters
    };
    // Each value contains its own key, so two keys that fell together, such as "Key" and "key",
    // would show up as a wrong value.
    for (std::size_t i = 0; i < keys.size(); ++i) ud().setStringForKey(keys[i].c_str(), "value " + keys[i]);
    reopen();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(ud().hasKey(keys[i].c_str())) << keys[i];
        EXPECT_EQ(ud().getStringForKey(keys[i].c_str()), "value " + keys[i]) << keys[i];
    }
    ud().deleteValueForKey("%");  // no wildcard matching either
    ud().deleteValueForKey("' OR '1'='1");
    // Both deletes above name keys that do not exist, so every stored key must still be there.
    for (const std::string& key : keys) EXPECT_TRUE(ud().hasKey(key.c_str())) << key;
}

TEST_F(UserDefaultTest, AnUnusablePathFallsBackToMemory) {
    // A folder in the way is not a damaged store: nothing is moved, nothing persists.
    fs::create_directories(_dir + "UserDefault.sqlite/x");
    EXPECT_TRUE(ud().isInMemory());
    EXPECT_TRUE(loggedError());
    ud().setIntegerForKey("still", 7);
    EXPECT_EQ(ud().getIntegerForKey("still"), 7);
    UserDefault::destroyInstance();
    EXPECT_TRUE(fs::is_directory(_dir + "UserDefault.sqlite/x"));
    EXPECT_FALSE(fs::exists(UserDefault::getDamagedFilePath(1)));
}

// Replaces bytes in the middle of an existing file without changing the rest. The file must
// already exist, and the store must be closed so that no connection works on it meanwhile.
void overwrite(const std::string& path, std::streamoff at, std::size_t bytes, char with) {
    // Opening for reading as well as writing keeps the contents; writing alone would empty the
    // file first.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(at);
    f << std::string(bytes, with);
}

// Smashes the key index: the rows themselves stay readable, the integrity check fails.
bool smashKeyIndex(const std::string& path) {
    // Stays 0 if the file does not open or has no index, and the function then reports failure
    // without touching anything.
    int indexPage = 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        // The schema table lists the page at which each index tree begins. Asking for it avoids a
        // fixed page number that a change of schema would shift.
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE type = 'index'", -1, &stmt, nullptr);
        if (sqlite3_step(stmt) == SQLITE_ROW) indexPage = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
    }
    // Has to come before the overwrite. SQLite usually hands back a handle even when opening
    // fails, and closing a null one does nothing, so this runs on both paths.
    sqlite3_close(db);
    // Page 1 holds the file header and the schema, so an index cannot begin there.
    if (indexPage <= 1) return false;
    // Pages count from 1 and are taken to be 4096 bytes, SQLite's usual size: an index on page 3
    // begins at byte 8192.
    overwrite(path, static_cast<std::streamoff>(indexPage - 1) * 4096, 4096, '\x01');
    return true;
}

// While alive, the calling thread obeys file modes as any user does, root included (which
// otherwise writes through them): a folder made read-only is read-only to the store.
class FileModesHold {
public:
    FileModesHold() {
        ::syscall(SYS_capget, &_header, _saved);
        // This version of the call splits the capability set over two 32-bit halves. The three
        // bits cleared next all lie in the first.
        __user_cap_data_struct reduced[2] = {_saved[0], _saved[1]};
        // Only the effective set shrinks. The permitted set keeps the bits, and that is what lets
        // the destructor raise them again. For a user without these capabilities nothing changes.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        ::syscall(SYS_capset, &_header, reduced);
    }
    ~FileModesHold() { ::syscall(SYS_capset, &_header, _saved); }
    // A copy would restore the rights as soon as it was destroyed, while the original still counts
    // on them being gone.
    FileModesHold(const FileModesHold&) = delete;
    FileModesHold& operator=(const FileModesHold&) = delete;

private:
    // A process id of 0 means the calling thread.
    __user_cap_header_struct _header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct _saved[2]{};
};

// While alive, no file of this process may grow past `bytes`: a disk that is full.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &_saved);
        // Must be in place before the limit is, since the signal's default action ends the
        // process.
        _handler = std::signal(SIGXFSZ, SIG_IGN);  // a write fails with EFBIG instead
        rlimit limited = _saved;
        // Lowers the soft limit only. The hard one stays, so the old value can be set again
        // without special rights.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &_saved);
        // After the limit has been lifted, so that no write can meet the limit with the old
        // handler back in place.
        std::signal(SIGXFSZ, _handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit _saved{};
    void (*_handler)(int) = SIG_DFL;
};

// Returns a count instead of a yes or no, so that a test can require a message to appear exactly
// once. All channels are searched.
int linesSaying(const std::string& words) {
    int n = 0;
    for (const auto& e : engine::log::captured())
        if (e.text.find(words) != std::string::npos) ++n;
    return n;
}

// The player's values as the game would have stored them: music off, some experience.
void storePlayerValues() {
    // The tests read these back with other defaults, true for MUSIC and 1 for USAGE, so the stored
    // false and 6 cannot be mistaken for a fallback.
    UserDefault* store = UserDefault::getInstance();
    store->setBoolForKey("MUSIC", false);
    store->setIntegerForKey("UserXP", 40);
    store->setIntegerForKey("USAGE", 6);
}

void setModes(const std::string& dir, fs::perms files, fs::perms folder) {
    // Changing a file's mode needs the right to search its folder but not to write in it. That
    // makes the same function fit for locking a folder and for opening it again.
    for (const auto& e : fs::directory_iterator(dir)) fs::permissions(e.path(), files);
    fs::permissions(dir, folder);
}

// Each round stores known values, makes the folder read-only and opens the store. The session must
// see those values and be free to change them, while the file on disk stays the same byte for
// byte. Once the folder can be written again, the old values must come back.
TEST_F(UserDefaultTest, AStoreInAReadOnlyFolderIsPlayedFromACopy) {
    struct Case {
        const char* name;
        fs::perms files;
        bool crashed;  // the last run was killed: its last values are still in the journal
        bool damaged;  // and cannot be set aside there
    };
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms writable = readOnly | fs::perms::owner_write;
    // The execute bits stay on, because without them the files in the folder could not be opened
    // at all.
    const fs::perms folderReadOnly = readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const Case cases[] = {
        {"folder read-only after a clean end", writable, false, false},
        {"everything read-only after a crash", readOnly, true, false},
        {"a damaged store in a read-only folder", writable, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefault::destroyInstance();
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        storePlayerValues();
        // Closes the store cleanly before the fork, so the child opens a connection of its own.
        UserDefault::destroyInstance();
        if (c.crashed) {
            pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                UserDefault::getInstance()->setIntegerForKey("UserXP", 41);
                ::_exit(0);  // no close: the value stays in the journal
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            // Without anything in the journal the crash case would not differ from the clean one.
            ASSERT_GT(fs::file_size(UserDefault::getFilePath() + "-wal"), 0u);
        }
        if (c.damaged) {
            ASSERT_TRUE(smashKeyIndex(UserDefault::getFilePath()));
        }
        // The child raised the value from 40 to 41, and only the journal holds the newer number.
        const int xp = c.crashed ? 41 : 40;
        const std::string before = FileUtils::getInstance().getStringFromFile(UserDefault::getFilePath());
        setModes(_dir, c.files, folderReadOnly);
        // From here the capture holds only what opening the locked store says, so its message can
        // be counted.
        engine::log::clearCaptured();
        {
            FileModesHold modes;
            // Proves that the lock works for this user before anything is concluded from it. A
            // file that could be created here would mean the modes are not obeyed.
            ASSERT_FALSE(std::ofstream(_dir + "probe")) << "the folder must be read-only here";
            UserDefault& store = ud();
            EXPECT_TRUE(store.isInMemory());
            EXPECT_FALSE(store.getBoolForKey("MUSIC", true));
            EXPECT_EQ(store.getIntegerForKey("UserXP"), xp);
            EXPECT_EQ(store.getIntegerForKey("USAGE", 1), 6);
            // The session plays on with its changes, which go nowhere.
            store.setIntegerForKey("UserXP", 99);
            EXPECT_EQ(store.getIntegerForKey("UserXP"), 99);
            EXPECT_EQ(store.changeIntegerForKey("USAGE", 1, [](int v) { return v + 1; }), 7);
            // Closes the store while the folder is still locked, so that closing too must cope
            // without writing.
            UserDefault::destroyInstance();
        }
        EXPECT_EQ(linesSaying("saving is off"), 1);
        // Opens the folder again, which the next round's cleanup and the teardown both need.
        setModes(_dir, writable, fs::perms::owner_all);
        EXPECT_EQ(FileUtils::getInstance().getStringFromFile(UserDefault::getFilePath()), before);
        // Writable again, the store is the one it was (a damaged one is set aside now, its
        // values kept).
        EXPECT_FALSE(ud().isInMemory());
        // Only the damaged case produces a file set aside, and only now, when the folder allows
        // it. In no case does the 99 from the locked session come back.
        EXPECT_EQ(fs::exists(UserDefault::getDamagedFilePath(1)), c.damaged);
        EXPECT_EQ(ud().getIntegerForKey("UserXP"), xp);
        EXPECT_FALSE(ud().getBoolForKey("MUSIC", true));
    }
}

TEST_F(UserDefaultTest, AStoreOnAFullDiskIsPlayedFromACopy) {
    storePlayerValues();
    UserDefault::destroyInstance();
    const std::string path = UserDefault::getFilePath();
    const std::string before = FileUtils::getInstance().getStringFromFile(path);
    // The starting values are the opposite of what is expected, so a read that did not happen
    // cannot pass.
    bool inMemory = false, music = true;
    int xp = 0;
    {
        // Not a byte more fits: the journal's 32 kB index cannot be made.
        FileSizeLimit full(before.size());
        // Results go into locals and are checked after the block. The limit holds for every file
        // of the process, including one that the test's own output may be sent to.
        inMemory = ud().isInMemory();
        music = ud().getBoolForKey("MUSIC", true);
        xp = ud().getIntegerForKey("UserXP");
        ud().setIntegerForKey("UserXP", 99);
        // Inside the block, so that the close also runs with the disk full.
        UserDefault::destroyInstance();
    }
    EXPECT_TRUE(inMemory);
    EXPECT_FALSE(music);
    EXPECT_EQ(xp, 40);
    EXPECT_EQ(linesSaying("saving is off"), 1);
    EXPECT_EQ(FileUtils::getInstance().getStringFromFile(path), before);
    // The 99 belonged to the copy in memory; the file still says 40.
    EXPECT_EQ(ud().getIntegerForKey("UserXP"), 40);
    EXPECT_FALSE(ud().isInMemory());
}

// Fills the store with numbered keys, then closes it so everything is in the main file.
void fillStore(int keys) {
    // With 200 keys the values alone are 60,000 bytes, about 15 pages of 4096. Damage to the four
    // pages from byte 4096 on therefore lands inside the data.
    for (int i = 0; i < keys; ++i)
        UserDefault::getInstance()->setStringForKey(("k" + std::to_string(i)).c_str(), std::string(300, 'v'));
    UserDefault::getInstance()->setIntegerForKey("UserXP", 41);
    UserDefault::destroyInstance();
}


// Two sorts of damage, a file that was never a database and one whose header is intact but whose
// pages are not. Both are followed over several runs: the first replaces the file, the later ones
// must find a working store.
TEST_F(UserDefaultTest, ADamagedStoreIsSetAsideAndSavingGoesOn) {
    struct Case {
        const char* name;
        void (*breakIt)(const std::string& path);
    };
    const Case cases[] = {
        {"garbage file",
         [](const std::string& path) { std::ofstream(path, std::ios::binary) << std::string(8192, '\x5a'); }},
        {"pages overwritten",
         [](const std::string& path) {
             fillStore(200);
             // Keep the header, smash the pages after it.
             overwrite(path, 4096, 16384, '\x01');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is closed before its folder is emptied, so each case begins without files from
        // the one before.
        UserDefault::destroyInstance();
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        const std::string path = UserDefault::getFilePath();
        c.breakIt(path);
        // Taken after the damage is done, because the copy set aside must match the broken file
        // and not a healthy one.
        const std::string before = FileUtils::getInstance().getStringFromFile(path);
        engine::log::clearCaptured();

        // This run: a fresh file, saved to.
        EXPECT_FALSE(ud().isInMemory());
        EXPECT_TRUE(loggedError());
        ud().setIntegerForKey("after", 7);
        UserDefault::destroyInstance();
        // The user's file is kept for recovery, untouched, under a name that says so.
        EXPECT_EQ(FileUtils::getInstance().getStringFromFile(UserDefault::getDamagedFilePath(1)), before);

        // The next run reads what this one saved, and finds nothing to set aside.
        engine::log::clearCaptured();
        EXPECT_FALSE(ud().isInMemory());
        // A second copy would mean that the fresh file was itself taken for damaged. The quiet log
        // and the missing second file rule that out.
        EXPECT_EQ(ud().getIntegerForKey("after"), 7);
        EXPECT_FALSE(loggedError());
        ud().setIntegerForKey("again", 8);
        UserDefault::destroyInstance();
        EXPECT_EQ(ud().getIntegerForKey("again"), 8);
        EXPECT_FALSE(fs::exists(UserDefault::getDamagedFilePath(2)));
    }
}

TEST_F(UserDefaultTest, WhatCanStillBeReadOfADamagedStoreIsKept) {
    fillStore(200);
    const std::string path = UserDefault::getFilePath();
    // The index is broken but the rows are not, so the values can still be copied out even though
    // looking them up by key is no longer reliable.
    ASSERT_TRUE(smashKeyIndex(path));

    EXPECT_FALSE(ud().isInMemory());
    EXPECT_TRUE(fs::exists(UserDefault::getDamagedFilePath(1)));
    EXPECT_EQ(ud().getIntegerForKey("UserXP"), 41);
    // Steps of 37 sample six keys from k0 to k185, spread over the whole range.
    for (int i = 0; i < 200; i += 37) EXPECT_EQ(ud().getStringForKey(("k" + std::to_string(i)).c_str()), std::string(300, 'v')) << i;
    // The salvaged keys are in the fresh file, not only in this session.
    UserDefault::destroyInstance();
    EXPECT_EQ(ud().getIntegerForKey("UserXP"), 41);
    // The last key that was written, so the rescue did not stop partway through the rows.
    EXPECT_TRUE(ud().hasKey("k199"));
}

TEST_F(UserDefaultTest, OnlyTheLastTwoDamagedStoresAreKept) {
    const std::string path = UserDefault::getFilePath();
    // Each round replaces the store with a different letter, so the files tell which round they
    // came from. After b, the first place holds b and the second a; after c, they hold c and b,
    // and a is gone.
    for (char fill : {'a', 'b', 'c'}) {
        UserDefault::destroyInstance();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(8192, fill);
        EXPECT_FALSE(ud().isInMemory()) << fill;
    }
    // Closes the last fresh store before the folder is examined.
    UserDefault::destroyInstance();
    const auto& files = FileUtils::getInstance();
    EXPECT_EQ(files.getStringFromFile(UserDefault::getDamagedFilePath(1)), std::string(8192, 'c'));
    EXPECT_EQ(files.getStringFromFile(UserDefault::getDamagedFilePath(2)), std::string(8192, 'b'));
    EXPECT_FALSE(fs::exists(UserDefault::getDamagedFilePath(3)));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(_dir)) ++entries;
    // An upper bound, because the two journal files may or may not be there after a close.
    EXPECT_LE(entries, 5) << "store, its journal files and two set aside";
}

// Child: writes numbered keys forever, reporting each write after its set call returned.
[[noreturn]] void writeUntilKilled(int round, int reportFd) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a crashed test
    // Opened here, in the child, because an SQLite connection must not be carried across a fork.
    UserDefault* ud = UserDefault::getInstance();
    for (int i = 0;; ++i) {
        const std::string key = "r" + std::to_string(round) + "_" + std::to_string(i);
        // Even numbers store integers and odd ones strings, so both kinds are caught by the kill.
        // The value follows from round and number, which lets the parent work it out: number 4 of
        // round 2 is 30.
        if (i % 2 == 0) ud->setIntegerForKey(key.c_str(), i * 7 + round);
        else ud->setStringForKey(key.c_str(), "s" + std::to_string(i));
        // One key is overwritten each time, while the others are new rows. With the round in the
        // millions, the value also tells which round wrote it.
        ud->setIntegerForKey("last", round * 1000000 + i);
        // Sent only after both calls have returned, so a number in the pipe is a promise that its
        // values were stored. A write this small reaches a pipe in one piece, so the parent never
        // reads half a number.
        if (::write(reportFd, &i, sizeof i) != sizeof i) ::_exit(3);
    }
}

TEST_F(UserDefaultTest, ReturnedWritesSurviveSigkill) {
    std::random_device device;
    // The seed is random but goes into the trace, so the kill points of a failed run can be drawn
    // again.
    const unsigned seed = device();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    constexpr int kRounds = 6;

    // Remembers how far each round came, since later rounds check the earlier ones again. The -1
    // means that nothing was reported.
    std::vector<int> lastReported(kRounds, -1);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        UserDefault::destroyInstance();  // no connection may cross the fork
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            writeUntilKilled(round, fds[1]);
        }
        ::close(fds[1]);

        // Kill after a random number of reports: the child is then somewhere inside a write.
        const int killAfter = std::uniform_int_distribution<int>(1, 150)(rng);
        int reported = -1, got = 0, value;
        // Ends early if the child dies by itself. The parent has closed its own writing end,
        // without which the read would wait forever.
        while (got < killAfter && ::read(fds[0], &value, sizeof value) == sizeof value) {
            reported = value;
            ++got;
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        // Waiting first makes sure the child is gone and its end of the pipe closed, so the
        // draining loop below reaches an end.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child that left through its own error exit would show as a normal exit and not as
        // killed.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child failed on its own: " << status;
        // Reports already in the pipe are returned writes too.
        while (::read(fds[0], &value, sizeof value) == sizeof value) reported = value;
        ::close(fds[0]);
        // Numbers start at 0, so after 20 reports the last one is at least 19.
        ASSERT_GE(reported, killAfter - 1);
        lastReported[round] = reported;

        sqlite3* db = nullptr;
        // Checks the raw file before the store opens it. The store sets a damaged file aside and
        // starts a fresh one, which would hide the damage from this check. Opening for writing
        // lets SQLite bring in what the killed child left in the journal.
        ASSERT_EQ(sqlite3_open_v2(UserDefault::getFilePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        // The check answers with a single row "ok" when it finds nothing wrong, and with a
        // description of the problem otherwise.
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok");
        sqlite3_finalize(stmt);
        sqlite3_close(db);

        // Every reported write of every round so far is there with its value.
        UserDefault& store = ud();
        // Fatal, as the reads that follow mean nothing if the file was not usable.
        ASSERT_FALSE(store.isInMemory());
        for (int r = 0; r <= round; ++r) {
            for (int i = 0; i <= lastReported[r]; ++i) {
                const std::string key = "r" + std::to_string(r) + "_" + std::to_string(i);
                if (i % 2 == 0) ASSERT_EQ(store.getIntegerForKey(key.c_str(), -1), i * 7 + r) << key;
                else ASSERT_EQ(store.getStringForKey(key.c_str()), "s" + std::to_string(i)) << key;
            }
        }
        // The overwritten key holds the last reported value or the one being written.
        const int last = store.getIntegerForKey("last", -1);
        // If round 2 last reported 20, the value is 2000020, or 2000021 when the kill came after
        // the next write and before its report. It cannot be further ahead, because the child
        // reports each number before starting another.
        EXPECT_GE(last, round * 1000000 + reported);
        EXPECT_LE(last, round * 1000000 + reported + 1);
    }
    // Over all rounds the store never complained: a killed writer is not treated as damage.
    EXPECT_FALSE(loggedError());
}

}  // namespace
