#include "net/FileDownloader.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "base/FileUtils.h"
#include "base/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string errnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// One task's body on disk. Used by the network thread only, until the task's result is
// handed to the main thread.
struct BodyFile {
    std::string target;  // absolute
    std::string temp;    // empty until opened
    int fd = -1;
    int error = 0;       // errno of the first failure

    // Makes the missing folders and a fresh temporary file beside the target.
    bool open() {
        static std::atomic<unsigned> counter{0};
        std::error_code ec;
        fs::path dir = fs::path(target).parent_path();
        if (!dir.empty()) {
            fs::create_directories(dir, ec);
            std::error_code statError;
            if (!fs::is_directory(dir, statError)) {
                error = ec ? ec.value() : ENOTDIR;
                return false;
            }
        }
        // Unique per process and task, so two tasks for one target never share a temporary.
        std::string name = target + ".part." + std::to_string(::getpid()) + "." + std::to_string(counter++);
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            error = errno;
            return false;
        }
        temp = std::move(name);
        return true;
    }

    bool write(const char* data, std::size_t size) {
        while (size > 0) {
            ssize_t n = ::write(fd, data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                error = errno;
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    // Flushed to disk before the rename, so a crash never leaves a short file at the target.
    bool finish() {
        bool ok = ::fsync(fd) == 0;
        if (!ok) error = errno;
        if (::close(fd) != 0 && ok) {
            error = errno;
            ok = false;
        }
        fd = -1;
        return ok;
    }

    void discard() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        if (!temp.empty()) ::unlink(temp.c_str());
        temp.clear();
    }
};

int errorFor(HttpResult::Outcome outcome) {
    switch (outcome) {
        case HttpResult::Outcome::InvalidUrl: return FileDownloader::ErrorInvalidRequest;
        case HttpResult::Outcome::HttpStatus: return FileDownloader::ErrorHttpStatus;
        case HttpResult::Outcome::Timeout: return FileDownloader::ErrorTimeout;
        case HttpResult::Outcome::TooLarge: return FileDownloader::ErrorTooLarge;
        case HttpResult::Outcome::Redirect: return FileDownloader::ErrorRedirect;
        case HttpResult::Outcome::SinkFailed: return FileDownloader::ErrorFile;
        default: return FileDownloader::ErrorNetwork;
    }
}

void logFailure(const std::string& url, int code, int internal, const std::string& message) {
    std::string host = httpUrlHost(url);
    log::engine("FileDownloader: download from %s failed (error %d/%d): %s", host.empty() ? "?" : host.c_str(), code,
                internal, message.c_str());
}

}  // namespace

// State the network thread shares with the main thread; outlives the downloader while
// results that name it are queued.
struct FileDownloader::Shared {
    std::mutex mutex;
    // Complete temporary files whose success waits for the main thread: removed by the
    // destructor if it comes first.
    std::set<std::string> finishedTemps;
};

FileDownloader::FileDownloader() : FileDownloader(Options{}) {}

FileDownloader::FileDownloader(const Options& options)
    : _options(options),
      _shared(std::make_shared<Shared>()),
      _mailbox(MainThreadMailbox::create()),
      _worker(std::make_unique<HttpWorker>(options.maxParallelTasks)) {}

FileDownloader::~FileDownloader() {
    // Nothing queued reports any more, from here on.
    _mailbox->close();
    // Cuts the running transfers; their temporary files are removed on the network thread
    // before this returns.
    _worker->stop();
    std::set<std::string> left;
    {
        std::lock_guard lock(_shared->mutex);
        left.swap(_shared->finishedTemps);
    }
    for (const std::string& temp : left) ::unlink(temp.c_str());
}

std::size_t FileDownloader::queuedResults() const {
    return _mailbox->queued();
}

void FileDownloader::createDownloadFileTask(const std::string& url, const std::string& storagePath,
                                            const std::string& identifier) {
    Task task{identifier, url, storagePath};
    FileDownloader* self = this;  // dereferenced only by queued functions, which run only while we live
    _mailbox->expect();

    std::string target = storagePath.empty() ? std::string() : FileUtils::getInstance().fullPathForFilename(storagePath);
    if (target.empty() || target.back() == '/' || fs::path(target).filename() == "." ||
        fs::path(target).filename() == "..") {
        const std::string message = "no file name to store the download under";
        logFailure(url, ErrorInvalidRequest, 0, message);
        // Reported in a later frame like every other result.
        _mailbox->post([self, task, message] { self->deliverError(task, ErrorInvalidRequest, 0, message); });
        return;
    }

    auto body = std::make_shared<BodyFile>();
    body->target = target;

    HttpWorker::Job job;
    job.url = url;
    job.limits = _options.limits;
    job.onBody = [body](long status, const char* data, std::size_t size) {
        if (status < 200 || status >= 300) return true;  // an error page: read but never stored
        if (body->fd < 0 && !body->open()) return false;
        return body->write(data, size);
    };
    job.onDone = [self, body, task, mailbox = _mailbox, shared = _shared,
                  check = _options.checkBody](const HttpResult& result) {
        if (result.outcome == HttpResult::Outcome::Aborted) {
            body->discard();
            return;
        }
        int code = 0;
        int internal = 0;
        std::string message;
        if (result.ok()) {
            // An empty body never opened the file.
            const bool stored = (body->fd >= 0 || body->open()) && body->finish();
            bool passed = true;
            if (stored && check) {
                try {
                    passed = check(body->temp);
                } catch (...) {
                    passed = false;
                }
            }
            if (!passed) {
                body->discard();
                const std::string refused = "the download is not what was asked for";
                logFailure(task.requestURL, ErrorInvalidContent, 0, refused);
                mailbox->post(
                    [self, task, refused] { self->deliverError(task, ErrorInvalidContent, 0, refused); });
                return;
            }
            if (stored) {
                {
                    std::lock_guard lock(shared->mutex);
                    shared->finishedTemps.insert(body->temp);
                }
                mailbox->post([self, task, target = body->target, temp = body->temp] {
                    self->deliverSuccess(task, target, temp);
                });
                return;
            }
            code = ErrorFile;
            internal = body->error;
            message = "cannot write the download: " + errnoText(body->error);
        } else {
            code = errorFor(result.outcome);
            if (result.outcome == HttpResult::Outcome::HttpStatus) {
                internal = static_cast<int>(result.status);
                message = result.message;
            } else if (result.outcome == HttpResult::Outcome::SinkFailed) {
                internal = body->error;
                message = "cannot write the download: " + errnoText(body->error);
            } else {
                internal = result.curlCode;
                message = result.message;
            }
        }
        body->discard();
        logFailure(task.requestURL, code, internal, message);
        mailbox->post([self, task, code, internal, message] { self->deliverError(task, code, internal, message); });
    };
    _worker->submit(std::move(job));
}

void FileDownloader::deliverSuccess(const Task& task, const std::string& target, const std::string& temp) {
    {
        std::lock_guard lock(_shared->mutex);
        _shared->finishedTemps.erase(temp);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        std::string message = "cannot move the download into place: " + errnoText(error);
        logFailure(task.requestURL, ErrorFile, error, message);
        deliverError(task, ErrorFile, error, message);
        return;
    }
    // A copy: the callback may destroy this downloader, and with it the member.
    auto callback = onFileTaskSuccess;
    if (callback) callback(task);
}

void FileDownloader::deliverError(const Task& task, int code, int internal, const std::string& message) {
    auto callback = onTaskError;  // a copy, as above
    if (callback) callback(task, code, internal, message);
}

}  // namespace engine
