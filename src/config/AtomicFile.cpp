#include "config/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit

const char kTempMarker[] = ".tmp-";

// "dir/name" -> "dir" and "name" ("." for a bare name).
void Split(const std::string& path, std::string& directory, std::string& base)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        directory = ".";
        base = path;
        return;
    }
    directory = slash == 0 ? std::string("/") : path.substr(0, slash);
    base = path.substr(slash + 1);
}

bool WriteAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The process number of a temporary name "<base>.tmp-<pid>-<n>", or 0.
pid_t TemporaryOwner(const std::string& name, const std::string& base)
{
    const std::string prefix = base + kTempMarker;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const char* p = name.data() + prefix.size();
    const char* end = name.data() + name.size();
    long pid = 0;
    auto [afterPid, error] = std::from_chars(p, end, pid);
    if (error != std::errc() || afterPid == p || afterPid == end || *afterPid != '-' || pid <= 0)
        return 0;
    const char* count = afterPid + 1;
    unsigned long long n = 0;
    auto [afterCount, countError] = std::from_chars(count, end, n);
    if (countError != std::errc() || afterCount == count || afterCount != end)
        return 0;
    return static_cast<pid_t>(pid);
}

bool ProcessIsRunning(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// What the error of a step of a write in directory means to the user.
AtomicFile::Failure Classify(int error, const std::string& directory)
{
    using Failure = AtomicFile::Failure;
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Failure::DiskFull;
    case EROFS:
        return Failure::ReadOnlyFolder;
    case EACCES:
    case EPERM:
        // A folder one may enter but not write is read-only to this user;
        // one that cannot even be entered is simply out of reach.
        return ::faccessat(AT_FDCWD, directory.c_str(), X_OK, AT_EACCESS) == 0
                    && ::faccessat(AT_FDCWD, directory.c_str(), W_OK, AT_EACCESS) != 0
                ? Failure::ReadOnlyFolder
                : Failure::AccessDenied;
    case ENOENT:
    case ENOTDIR:
        return Failure::MissingFolder;
    case EISDIR:
        return Failure::IsFolder;
    case ELOOP:
        return Failure::BadLink;
    default:
        return Failure::Other;
    }
}

// Keeps SIGPIPE (a reader gone from a pipe) from ending the program while
// alive: the write fails with EPIPE instead, and the signal is taken back.
class PipeSignalBlock {
public:
    PipeSignalBlock()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~PipeSignalBlock()
    {
        sigset_t pending;
        if (!sigismember(&m_old, SIGPIPE) && ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
            const timespec now{};
            (void)::sigtimedwait(&m_pipe, nullptr, &now);
        }
        ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    PipeSignalBlock(const PipeSignalBlock&) = delete;
    PipeSignalBlock& operator=(const PipeSignalBlock&) = delete;

private:
    sigset_t m_pipe{};
    sigset_t m_old{};
};

}  // namespace

bool AtomicFile::ResolveLinks(const std::string& path, std::string& target)
{
    std::string current = path;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            target = current;
            return true;
        }
        std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t n = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size())
            return false;
        const std::string link(buffer.data(), static_cast<std::size_t>(n));
        if (link.front() == '/') {
            current = link;
        } else {
            std::string directory, base;
            Split(current, directory, base);
            current = directory + "/" + link;
        }
    }
    return false;  // a loop, or too long a chain
}

int AtomicFile::RemoveStaleTemporaries(const std::string& directory, const std::string& base)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
    if (!dir)
        return 0;
    const pid_t self = ::getpid();
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        const pid_t owner = TemporaryOwner(name, base);
        if (owner == 0 || owner == self)
            continue;
        const std::string path = directory + "/" + name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        const bool old = now - info.st_mtime > kStaleAfterSeconds;
        if ((old || !ProcessIsRunning(owner)) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

bool AtomicFile::MayWrite(const std::string& fileName)
{
    return ::faccessat(AT_FDCWD, fileName.c_str(), W_OK, AT_EACCESS) == 0;
}

bool AtomicFile::Write(const std::string& name, const std::string& data, Failure* failure)
{
    static std::atomic<unsigned> counter{0};
    Failure unused = Failure::None;
    Failure& why = failure ? *failure : unused;
    why = Failure::None;
    auto fail = [&why](Failure reason) {
        why = reason;
        return false;
    };

    std::string fileName;
    if (!ResolveLinks(name, fileName))
        return fail(Failure::BadLink);
    std::string directory, base;
    Split(fileName, directory, base);
    RemoveStaleTemporaries(directory, base);
    if (fileName != name) {
        // Earlier saves that replaced a dangling link left theirs beside it.
        std::string linkDirectory, linkBase;
        Split(name, linkDirectory, linkBase);
        RemoveStaleTemporaries(linkDirectory, linkBase);
    }

    struct stat old {};
    const bool exists = ::stat(fileName.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return fail(Classify(errno, directory));
    if (exists && S_ISDIR(old.st_mode))
        return fail(Failure::IsFolder);
    if (exists && !S_ISREG(old.st_mode))
        return fail(Failure::NotAFile);  // as root the rename would replace a device
    if (exists && !MayWrite(fileName)) {
        // Read-only, or another user's: not ours to replace.
        if (errno == EROFS)
            return fail(Failure::ReadOnlyFolder);
        return fail(old.st_uid == ::geteuid() ? Failure::ReadOnlyFile : Failure::AccessDenied);
    }

    std::string tempName;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempName = fileName + kTempMarker + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return fail(Classify(errno, directory));
    }
    if (fd < 0)
        return fail(Failure::Other);

    if (exists) {
        (void)::fchown(fd, old.st_uid, old.st_gid);  // allowed to root only, unless unchanged
        (void)::fchmod(fd, old.st_mode & 07777);
    }

    int error = 0;
    if (!WriteAll(fd, data) || ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(tempName.c_str(), fileName.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(tempName.c_str());
        return fail(Classify(error, directory));
    }

    // Make the rename itself durable; the new file is in place either way.
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool AtomicFile::WriteToDevice(const std::string& fileName, const std::string& data)
{
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Checked on what was opened: a file put there meanwhile is not written.
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode);
    // Non-blocking only for the open: a reader that is slow is waited for.
    const PipeSignalBlock block;
    const int flags = ok ? ::fcntl(fd, F_GETFL) : -1;
    ok = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 && WriteAll(fd, data);
    ok = ::close(fd) == 0 && ok;
    return ok;
}
