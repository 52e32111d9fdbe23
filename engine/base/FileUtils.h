#pragma once
// File access for the engine: read-only assets under the asset root, and the per-user
// writable folder for saves and settings. Nothing here throws; failures come back as
// false / -1 / empty. Relative paths are always taken under the asset root.

#include <mutex>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& getInstance();

    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    // Names the per-user data folder; default "engine-app".
    void setAppName(const std::string& name);
    std::string getAppName() const;

    // Folder that relative names resolve against; stored with a trailing '/'. Default: the
    // folder "Resources/" beside the running executable.
    void setAssetRoot(const std::string& dir);
    const std::string& getAssetRoot() const;

    // Per-user writable folder, always ending with '/', created on use. Default:
    // $XDG_DATA_HOME/<appName>/, else $HOME/.local/share/<appName>/. An empty argument
    // returns to the default.
    void setWritablePath(const std::string& dir);
    std::string getWritablePath() const;

    bool isAbsolutePath(const std::string& path) const;
    // Absolute paths pass through; relative ones go under the asset root; "" stays "".
    std::string fullPathForFilename(const std::string& name) const;

    // Regular files only (a symlink to one counts).
    bool isFileExist(const std::string& path) const;
    // Size in bytes, -1 when missing or not a regular file.
    long getFileSize(const std::string& path) const;
    // Whole file; empty when missing or unreadable.
    std::string getStringFromFile(const std::string& path) const;
    std::vector<unsigned char> getDataFromFile(const std::string& path) const;

    bool isDirectoryExist(const std::string& path) const;
    // Creates the folder and its missing parents; true when it exists afterwards.
    bool createDirectory(const std::string& path) const;
    // Removes the folder and everything in it. Symlinks inside are removed, never followed;
    // a symlink given as the path is itself removed, not its target. Refuses "/" and files.
    // True when nothing is left at the path.
    bool removeDirectory(const std::string& path) const;
    // Removes a file or symlink (not a folder).
    bool removeFile(const std::string& path) const;

    // Atomic replace: written to a temporary in the same folder, fsynced, renamed over the
    // target, and the folder fsynced. Missing parent folders are created. A reader sees the
    // old content or the new, never a mix, even after a crash.
    bool writeStringToFile(const std::string& data, const std::string& path) const;
    bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const;

private:
    FileUtils();
    bool writeBytes(const char* data, std::size_t size, const std::string& path) const;
    std::string defaultWritablePath() const;

    mutable std::mutex _mutex;  // guards the names below, not the files
    std::string _appName = "engine-app";
    std::string _assetRoot;
    std::string _writablePath;  // empty: use the default
};

}  // namespace engine
