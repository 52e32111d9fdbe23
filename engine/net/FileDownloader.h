#pragma once
// Downloads files over http/https into local paths, on the engine's one network thread
// (shared with every other downloader and the HTTP client, and with their connections).
//
// - Results (onFileTaskSuccess / onTaskError) are delivered on the main thread during a later
//   frame, never from inside createDownloadFileTask.
// - The body goes to a temporary file beside the target ("<storagePath>.part.<pid>.<n>"),
//   which is fsynced and renamed over storagePath just before onFileTaskSuccess runs. On any
//   failure the temporary file is removed and storagePath is left as it was (absent or with
//   its old content). Missing parent folders of storagePath are created.
// - Destroying the downloader abandons its tasks: none of them reports anything afterwards,
//   even one whose result was already waiting for the main thread; transfers are cut at once
//   and their temporary files removed. The destructor may run inside one of the callbacks
//   (resetting the owning pointer there is fine): the callback runs to its end unharmed.
// - The callbacks may be set or changed at any time on the main thread; the ones set when a
//   result is delivered are used.
//
// Main thread only, except queuedResults().

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "net/HttpClient.h"

namespace engine {

class FileDownloader {
public:
    struct Task {
        std::string identifier;
        std::string requestURL;
        std::string storagePath;  // as given; a relative path lies under the asset root
    };

    // onTaskError's errorCode. errorCodeInternal carries the detail:
    //   ErrorHttpStatus        the HTTP status (404, 500, ...; also a final 1xx/3xx answer)
    //   ErrorFile              the errno of the failed file operation
    //   every other code       the transfer's CURLcode (0 when no transfer was attempted)
    enum Error : int {
        ErrorInvalidRequest = 1,  // not an absolute http/https URL, or an unusable storage path
        ErrorNetwork = 2,         // could not connect, connection lost, body cut short...
        ErrorHttpStatus = 3,      // the server answered with a status other than 2xx
        ErrorTimeout = 4,         // connect or transfer timeout, or the slow-transfer cut-off
        ErrorTooLarge = 5,        // the body grew past Options::limits.maxBodyBytes
        ErrorRedirect = 6,        // too many redirects, or a redirect to a non-http(s) scheme
        ErrorFile = 7,            // the file or its folders could not be written or moved
        ErrorInvalidContent = 8,  // the body arrived whole but Options::checkBody refused it
    };

    struct Options {
        HttpLimits limits;                  // see HttpLimits for the defaults
        std::size_t maxParallelTasks = 4;   // transfers at once; later tasks wait their turn
        // Network thread: looks at a complete body (its temporary file, flushed) before it is
        // moved into place; false refuses it (ErrorInvalidContent, the file is removed and
        // the target left as it was). Empty: every complete body is taken.
        std::function<bool(const std::string& tempPath)> checkBody;
    };

    FileDownloader();
    explicit FileDownloader(const Options& options);
    ~FileDownloader();
    FileDownloader(const FileDownloader&) = delete;
    FileDownloader& operator=(const FileDownloader&) = delete;

    std::function<void(const Task& task)> onFileTaskSuccess;
    std::function<void(const Task& task, int errorCode, int errorCodeInternal, const std::string& errorMessage)>
        onTaskError;

    // Starts downloading `url` into `storagePath`. Every task reports exactly once, success or
    // error, unless the downloader is destroyed first.
    void createDownloadFileTask(const std::string& url, const std::string& storagePath,
                                const std::string& identifier = "");

    const Options& getOptions() const { return _options; }
    // Any thread: tasks that have finished and wait for a frame to report.
    std::size_t queuedResults() const;

private:
    struct Shared;

    void deliverSuccess(const Task& task, const std::string& target, const std::string& temp);
    void deliverError(const Task& task, int code, int internal, const std::string& message);

    Options _options;
    std::shared_ptr<Shared> _shared;
    std::shared_ptr<MainThreadMailbox> _mailbox;
    std::unique_ptr<HttpWorker> _worker;
};

}  // namespace engine
