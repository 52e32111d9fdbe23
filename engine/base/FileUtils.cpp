/*
 * Turns names into full paths, then queries, reads, removes or replaces what lies there. The file
 * methods resolve their path through fullPathForFilename first and give up when it comes back
 * empty. Both public writers end in writeBytes, which fills a temporary file and renames it over
 * the target. The configured names share one mutex that is not recursive, so code holding it must
 * not call a method that locks it again; reading and writing file contents happens outside it.
 */
#include "base/FileUtils.h"

#include "base/Log.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace engine {
namespace {

// An empty string stays empty instead of becoming "/"; setWritablePath relies on this, as empty
// there selects the default folder.
std::string withTrailingSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

// With the program at /opt/game/app this gives "/opt/game/"; if the link can't be read, the
// current folder stands in.
std::string executableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return "./";
    return withTrailingSlash(exe.parent_path().string());
}

// Reads a whole regular file into any byte container; false when it can't be read.
template <class Container>
bool readWhole(const std::string& path, Container& out) {
    out.clear();
    if (path.empty()) return false;
    std::error_code ec;
    // Checked before opening, since a stream may open a folder without error and opening a pipe
    // could block.
    if (!fs::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // The size is only a reservation hint: the copy below runs to the end of the file, whatever
    // was measured here.
    if (size > 0) out.reserve(static_cast<std::size_t>(size));
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// write() may accept fewer bytes than asked, so the loop moves on by what was taken: of 100 bytes
// with 60 written, the next call gets the last 40. A signal that interrupts it only causes a
// retry.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes a completed rename durable: the new directory entry must reach the disk too.
void syncDirectory(const fs::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the rename has already happened, so a failure here is not reported to the
    // caller.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

// The asset root is settled here, not lazily, so getAssetRoot() can hand out a reference.
FileUtils::FileUtils() : _assetRoot(executableDir() + "Resources/") {}

void FileUtils::setAppName(const std::string& name) {
    std::lock_guard lock(_mutex);
    _appName = name.empty() ? "engine-app" : name;
}

std::string FileUtils::getAppName() const {
    std::lock_guard lock(_mutex);
    return _appName;
}

void FileUtils::setAssetRoot(const std::string& dir) {
    std::lock_guard lock(_mutex);
    _assetRoot = dir.empty() ? executableDir() + "Resources/" : withTrailingSlash(dir);
}

const std::string& FileUtils::getAssetRoot() const {
    std::lock_guard lock(_mutex);
    return _assetRoot;
}

void FileUtils::setWritablePath(const std::string& dir) {
    std::lock_guard lock(_mutex);
    _writablePath = withTrailingSlash(dir);
}

// Called with _mutex held, so it reads _appName directly; getAppName() would lock again and
// deadlock.
std::string FileUtils::defaultWritablePath() const {
    // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // XDG_DATA_HOME=/data with the app name "engine-app" gives "/data/engine-app/".
    if (xdg && xdg[0] == '/') return withTrailingSlash(xdg) + _appName + "/";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return withTrailingSlash(home) + ".local/share/" + _appName + "/";
    // No usable home: still give the game somewhere to save for this boot.
    return "/tmp/" + _appName + "/";
}

std::string FileUtils::getWritablePath() const {
    std::string path;
    {
        // The lock ends with this block because createDirectory below takes it again, through
        // fullPathForFilename, when the path is relative.
        std::lock_guard lock(_mutex);
        path = _writablePath.empty() ? defaultWritablePath() : _writablePath;
    }
    // Created on every call: cheap, and it comes back if something removed it.
    if (!createDirectory(path)) log::engine("FileUtils: cannot create writable folder %s", path.c_str());
    // Returned even when the folder could not be created; that failure appears only in the log and
    // in later writes.
    return path;
}

bool FileUtils::isAbsolutePath(const std::string& path) const {
    return !path.empty() && path.front() == '/';
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (isAbsolutePath(name)) return name;
    std::lock_guard lock(_mutex);
    return _assetRoot + name;
}

bool FileUtils::isFileExist(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    if (full.empty()) return false;
    std::error_code ec;
    return fs::is_regular_file(full, ec);
}

long FileUtils::getFileSize(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    if (full.empty()) return -1;
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) return -1;
    auto size = fs::file_size(full, ec);
    if (ec) return -1;
    return static_cast<long>(size);
}

std::string FileUtils::getStringFromFile(const std::string& path) const {
    std::string out;
    // An empty result can mean an empty file or a failed read; getFileSize tells them apart, with
    // 0 against -1.
    if (!readWhole(fullPathForFilename(path), out)) out.clear();
    return out;
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& path) const {
    std::vector<unsigned char> out;
    if (!readWhole(fullPathForFilename(path), out)) out.clear();
    return out;
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    if (full.empty()) return false;
    std::error_code ec;
    return fs::is_directory(full, ec);
}

bool FileUtils::createDirectory(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    if (full.empty()) return false;
    std::error_code ec;
    fs::create_directories(full, ec);
    // The outcome is judged by what is on disk, as create_directories returns false when the
    // folder was already there.
    return fs::is_directory(full, ec);
}

bool FileUtils::removeDirectory(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    if (full.empty()) return false;
    // Without the trailing separators: with one, a symlink to a folder would be resolved
    // and its target's content removed. Not normalised further, as ".." after a symlink
    // means something else on disk than in the text.
    std::string text = full;
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    // Such endings name a folder indirectly: "/home/u/saves/.." would empty /home/u. "///" has
    // been cut to "/" by now and is refused too.
    if (text == "/" || text == "." || text == ".." || text.ends_with("/.") || text.ends_with("/.."))
        return false;
    fs::path target(text);

    std::error_code ec;
    fs::file_status st = fs::symlink_status(target, ec);
    // Tested before ec, because a missing path may set ec as well, and having nothing to remove
    // counts as success.
    if (st.type() == fs::file_type::not_found) return true;
    if (ec) return false;
    if (fs::is_symlink(st)) return fs::remove(target, ec) && !ec;
    if (!fs::is_directory(st)) return false;
    // remove_all removes symlinks found inside the tree without following them.
    fs::remove_all(target, ec);
    if (ec) return false;
    return !fs::exists(fs::symlink_status(target, ec));
}

bool FileUtils::removeFile(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    if (full.empty()) return false;
    std::error_code ec;
    // The link itself is examined, so a symlink to a folder passes as a file and only the link
    // goes. A missing path yields false here, unlike in removeDirectory.
    fs::file_status st = fs::symlink_status(full, ec);
    if (ec || fs::is_directory(st)) return false;
    return fs::remove(full, ec) && !ec;
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& path) const {
    return writeBytes(data.data(), data.size(), path);
}

// An empty vector may hand over a null pointer; with size 0 writeAll never touches it, and an
// empty file is written.
bool FileUtils::writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const {
    return writeBytes(reinterpret_cast<const char*>(data.data()), data.size(), path);
}

bool FileUtils::writeBytes(const char* data, std::size_t size, const std::string& path) const {
    std::string full = fullPathForFilename(path);
    if (full.empty() || full.back() == '/') return false;
    fs::path target(full);
    fs::path dir = target.parent_path();
    std::error_code ec;
    if (!dir.empty()) {
        fs::create_directories(dir, ec);
        if (!fs::is_directory(dir, ec)) return false;
    }

    // Unique per process and call, so concurrent writers never share a temporary.
    static std::atomic<unsigned> counter{0};
    // The temporary for "/d/save" in process 1234 is "/d/save.tmp.1234.0", then ".1" for the next
    // write. It sits beside the target because rename cannot cross file systems.
    std::string tmp = full + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    bool ok = writeAll(fd, data, size) && ::fsync(fd) == 0;
    // close() comes first in the expression so the descriptor is released even when writing
    // failed.
    ok = (::close(fd) == 0) && ok;
    // If the target is a symlink, rename replaces the link and leaves the file it pointed to
    // unchanged.
    if (ok) ok = ::rename(tmp.c_str(), full.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    syncDirectory(dir);
    return true;
}

}  // namespace engine
