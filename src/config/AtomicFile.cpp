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

bool AtomicFile::Write(const std::string& name, const std::string& data)
{
    static std::atomic<unsigned> counter{0};
    std::string fileName;
    if (!ResolveLinks(name, fileName))
        return false;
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
        return false;
    if (exists && !MayWrite(fileName))
        return false;  // read-only, or another user's: not ours to replace

    std::string tempName;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempName = fileName + kTempMarker + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    if (exists && S_ISREG(old.st_mode)) {
        (void)::fchown(fd, old.st_uid, old.st_gid);  // allowed to root only, unless unchanged
        (void)::fchmod(fd, old.st_mode & 07777);
    }

    bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tempName.c_str(), fileName.c_str()) == 0;
    if (!ok) {
        ::unlink(tempName.c_str());
        return false;
    }

    // Make the rename itself durable; the new file is in place either way.
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}
