/*
 * Exercises FileUtils against the real file system, covering asset and writable path resolution,
 * whole-file reads, folder creation, removal and file replacement. FileUtils is a process-wide
 * singleton, so the fixture gives each test a fresh temporary folder, saves the asset root and app
 * name beforehand and puts them back afterwards. Expected results are mostly checked with
 * std::filesystem or POSIX calls, so that FileUtils is not its own only witness. Environment
 * changes are confined to a scope by a small guard object.
 */
#include <gtest/gtest.h>

#include "base/FileUtils.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using engine::FileUtils;

namespace {

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // Copied into a string because the pointer from getenv may stop being valid once setenv or
        // unsetenv runs.
        if (const char* old = std::getenv(name)) _old = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (_old) ::setenv(_name, _old->c_str(), 1);
        else ::unsetenv(_name);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the callers here pass string
    // literals.
    const char* _name;
    // Empty means the variable was unset, which the destructor must tell apart from a variable set
    // to "".
    std::optional<std::string> _old;
};

// Owns the temporary folder and the singleton's saved settings. Paths in the tests are built by
// appending to _dir, which already ends in a slash.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "fileutils-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so templ holds the real folder name afterwards and
        // must be a writable buffer.
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        _dir = templ + "/";
        _savedAssetRoot = fu().getAssetRoot();
        _savedAppName = fu().getAppName();
    }
    void TearDown() override {
        fu().setAssetRoot(_savedAssetRoot);
        fu().setAppName(_savedAppName);
        // Drops any explicit writable path, since the test of the default path sets none itself
        // and relies on the environment being used.
        fu().setWritablePath("");
        // The error_code overload keeps a failed cleanup from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    static FileUtils& fu() { return FileUtils::getInstance(); }
    static void put(const std::string& path, const std::string& content) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    // Counts direct children only, without descending; "." and ".." are not included.
    static std::size_t entriesIn(const std::string& dir) {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }

    std::string _dir;
    std::string _savedAssetRoot;
    std::string _savedAppName;
};

TEST_F(FileUtilsTest, DefaultAssetRootIsResourcesBesideTheExecutable) {
    fu().setAssetRoot("");
    // /proc/self/exe is a Linux link to the running binary, so the expected value does not depend
    // on the working directory.
    std::string exeDir = fs::read_symlink("/proc/self/exe").parent_path().string();
    EXPECT_EQ(fu().getAssetRoot(), exeDir + "/Resources/");
}

TEST_F(FileUtilsTest, AssetRootGetsATrailingSlashAndResolvesRelativeNames) {
    fu().setAssetRoot(_dir + "assets");
    EXPECT_EQ(fu().getAssetRoot(), _dir + "assets/");

    struct Case {
        std::string name, expected;
    };
    // An empty name stays empty instead of turning into the asset root, and an absolute name is
    // passed through without the root in front.
    const Case cases[] = {
        {"", ""},
        {"/etc/hosts", "/etc/hosts"},
        {"img/ball.png", _dir + "assets/img/ball.png"},
        {"ball.png", _dir + "assets/ball.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(fu().fullPathForFilename(c.name), c.expected) << c.name;

    EXPECT_TRUE(fu().isAbsolutePath("/a"));
    EXPECT_FALSE(fu().isAbsolutePath("a/b"));
    EXPECT_FALSE(fu().isAbsolutePath(""));
    EXPECT_FALSE(fu().isAbsolutePath("./a"));
}

TEST_F(FileUtilsTest, DefaultWritablePathFollowsTheEnvironment) {
    const std::string xdg = _dir + "xdg";
    const std::string home = _dir + "home";
    struct Case {
        const char* xdg;  // null: unset
        std::string expected;
    };
    const Case cases[] = {
        {xdg.c_str(), xdg + "/kids-app/"},
        {nullptr, home + "/.local/share/kids-app/"},
        {"", home + "/.local/share/kids-app/"},
        {"relative/dir", home + "/.local/share/kids-app/"},  // ignored, as XDG requires
    };
    fu().setAppName("kids-app");
    ScopedEnv envHome("HOME", home.c_str());
    for (const Case& c : cases) {
        // Rebuilt on each pass, so the previous value is restored before the next case sets its
        // own.
        ScopedEnv envXdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(fu().getWritablePath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
        EXPECT_TRUE(fs::is_directory(c.expected)) << "created on use: " << c.expected;
    }
    // The relative XDG value must not have produced a folder under the working directory either.
    EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(FileUtilsTest, ExplicitWritablePathIsNormalisedAndCreated) {
    fu().setWritablePath(_dir + "saves/slot1");
    EXPECT_EQ(fu().getWritablePath(), _dir + "saves/slot1/");
    EXPECT_TRUE(fs::is_directory(_dir + "saves/slot1"));

    // Recreated if something removes it while the game runs.
    fs::remove_all(_dir + "saves");
    EXPECT_EQ(fu().getWritablePath(), _dir + "saves/slot1/");
    EXPECT_TRUE(fs::is_directory(_dir + "saves/slot1"));
}

TEST_F(FileUtilsTest, ReadsWholeFilesRelativeOrAbsolute) {
    fu().setAssetRoot(_dir);
    // The explicit length is needed because the embedded zero byte would end the string after
    // "head": 4 + 1 + 6 + 1 + 1 + 4 = 17 bytes.
    const std::string content("head\0middle\xff\ntail", 17);
    put(_dir + "data/level.bin", content);
    fs::create_directories(_dir + "adir");

    for (const std::string& name : {std::string("data/level.bin"), _dir + "data/level.bin"}) {
        EXPECT_TRUE(fu().isFileExist(name)) << name;
        EXPECT_EQ(fu().getFileSize(name), 17) << name;
        EXPECT_EQ(fu().getStringFromFile(name), content) << name;
        EXPECT_EQ(fu().getDataFromFile(name), std::vector<unsigned char>(content.begin(), content.end())) << name;
    }
    // Missing files and folders are not files.
    for (const std::string& name : {std::string("missing.txt"), std::string("adir"), std::string()}) {
        EXPECT_FALSE(fu().isFileExist(name)) << name;
        EXPECT_EQ(fu().getFileSize(name), -1) << name;
        EXPECT_EQ(fu().getStringFromFile(name), "") << name;
        EXPECT_TRUE(fu().getDataFromFile(name).empty()) << name;
    }
    put(_dir + "empty.txt", "");
    EXPECT_TRUE(fu().isFileExist("empty.txt"));
    // An empty file reports 0, whereas a missing one reports -1.
    EXPECT_EQ(fu().getFileSize("empty.txt"), 0);
}

TEST_F(FileUtilsTest, CreatesAndChecksFolders) {
    EXPECT_TRUE(fu().createDirectory(_dir + "a/b/c"));
    EXPECT_TRUE(fu().isDirectoryExist(_dir + "a/b/c"));
    EXPECT_TRUE(fu().createDirectory(_dir + "a/b/c/"));  // already there is success
    put(_dir + "file", "x");
    EXPECT_FALSE(fu().createDirectory(_dir + "file"));
    // A regular file cannot serve as a parent folder, so creation has to fail here too.
    EXPECT_FALSE(fu().createDirectory(_dir + "file/sub"));
    EXPECT_FALSE(fu().isDirectoryExist(_dir + "file"));
    EXPECT_FALSE(fu().isDirectoryExist(_dir + "nope"));
}

TEST_F(FileUtilsTest, RemoveDirectoryTakesTheContentWithOrWithoutSeparator) {
    for (const std::string suffix : {"", "/", "//"}) {
        put(_dir + "tree/a/b/file.txt", "1");
        put(_dir + "tree/top.txt", "2");
        fs::create_directories(_dir + "tree/empty");
        EXPECT_TRUE(fu().removeDirectory(_dir + "tree" + suffix)) << "suffix '" << suffix << "'";
        // symlink_status examines the entry itself, so even a dangling link left under this name
        // would count as existing.
        EXPECT_FALSE(fs::exists(fs::symlink_status(_dir + "tree"))) << "suffix '" << suffix << "'";
    }
    // Removing a folder that is not there counts as success, unlike removeFile, which returns
    // false for a missing file.
    EXPECT_TRUE(fu().removeDirectory(_dir + "never-was"));
    put(_dir + "plain.txt", "keep");
    EXPECT_FALSE(fu().removeDirectory(_dir + "plain.txt"));
    EXPECT_TRUE(fs::exists(_dir + "plain.txt"));
}

TEST_F(FileUtilsTest, RemoveDirectoryNeverFollowsSymlinks) {
    put(_dir + "precious/keep.txt", "keep");
    put(_dir + "precious.txt", "keep");
    fs::create_directories(_dir + "tree/sub");
    // Placed one level down, so the recursion meets a folder link inside the tree and must unlink
    // it without entering it.
    fs::create_directory_symlink(_dir + "precious", _dir + "tree/sub/link-to-dir");
    fs::create_symlink(_dir + "precious.txt", _dir + "tree/link-to-file");
    fs::create_directory_symlink(_dir + "precious", _dir + "top-link");

    EXPECT_TRUE(fu().removeDirectory(_dir + "tree/"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(_dir + "tree")));

    // Given the link itself, with a separator that would resolve it: the link goes, the
    // folder it points at stays whole.
    EXPECT_TRUE(fu().removeDirectory(_dir + "top-link/"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(_dir + "top-link")));

    EXPECT_EQ(fu().getStringFromFile(_dir + "precious/keep.txt"), "keep");
    EXPECT_EQ(fu().getStringFromFile(_dir + "precious.txt"), "keep");
}

TEST_F(FileUtilsTest, RemoveFileLeavesFolders) {
    put(_dir + "f.txt", "x");
    fs::create_directories(_dir + "d");
    EXPECT_TRUE(fu().removeFile(_dir + "f.txt"));
    EXPECT_FALSE(fs::exists(_dir + "f.txt"));
    EXPECT_FALSE(fu().removeFile(_dir + "f.txt"));
    EXPECT_FALSE(fu().removeFile(_dir + "d"));
    EXPECT_TRUE(fs::is_directory(_dir + "d"));
}

TEST_F(FileUtilsTest, WritesCreateParentsAndRoundTrip) {
    const std::string path = _dir + "deep/er/save.json";
    ASSERT_TRUE(fu().writeStringToFile("{\"stars\":3}", path));
    EXPECT_EQ(fu().getStringFromFile(path), "{\"stars\":3}");

    const std::vector<unsigned char> bytes = {0, 1, 2, 255, 0, 10};
    // Six bytes replace eleven, so any leftover of the longer JSON text would show up in the
    // comparison.
    ASSERT_TRUE(fu().writeDataToFile(bytes, path));
    EXPECT_EQ(fu().getDataFromFile(path), bytes);

    ASSERT_TRUE(fu().writeStringToFile("", path));
    EXPECT_EQ(fu().getFileSize(path), 0);

    // No temporaries left beside the target.
    EXPECT_EQ(entriesIn(_dir + "deep/er"), 1u);
}

TEST_F(FileUtilsTest, WriteReplacesTheFileRatherThanRewritingIt) {
    const std::string path = _dir + "save.txt";
    ASSERT_TRUE(fu().writeStringToFile("old content", path));
    struct stat before{};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // Holding this descriptor open also keeps the old inode allocated, so its number cannot be
    // reused for the new file and the st_ino comparison below stays meaningful.
    int reader = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);

    ASSERT_TRUE(fu().writeStringToFile("new", path));

    // A reader that had the file open still sees the whole old version: the new one is a
    // different file renamed into place, never the old one truncated.
    char buf[64] = {};
    // Reads through the old descriptor from offset 0; a result of -1 is turned into an empty
    // string below, which fails the comparison.
    ssize_t n = ::pread(reader, buf, sizeof buf, 0);
    ::close(reader);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), "old content");
    struct stat after{};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(fu().getStringFromFile(path), "new");
}

TEST_F(FileUtilsTest, FailedWriteLeavesNoTemporary) {
    fs::create_directories(_dir + "target-is-a-folder");
    EXPECT_FALSE(fu().writeStringToFile("x", _dir + "target-is-a-folder"));
    // A path ending in a slash names no file, and the final count shows that no folder of that
    // name is created on the way.
    EXPECT_FALSE(fu().writeStringToFile("x", _dir + "ends-with-slash/"));
    put(_dir + "afile", "x");
    EXPECT_FALSE(fu().writeStringToFile("x", _dir + "afile/child"));
    EXPECT_EQ(entriesIn(_dir), 2u);  // the folder and the file, nothing else
}

}  // namespace
