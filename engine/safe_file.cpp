// Writing a file through a checked temporary file.
#include "engine/safe_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/termination.h"

namespace {

namespace fs = std::filesystem;

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// The whole file reads back as exactly `bytes`.
bool ReadsBackAs(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string read;
    std::vector<char> chunk(1 << 16);
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ok = false;
        if (got <= 0)
            break;
        read.append(chunk.data(), static_cast<size_t>(got));
        if (read.size() > bytes.size())
            break;
    }
    ::close(fd);
    return ok && read == bytes;
}

// The mode a new file gets: the old file's, else what the process's umask allows.
mode_t ModeFor(const std::string& path)
{
    struct stat old { };
    if (::stat(path.c_str(), &old) == 0)
        return old.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void SyncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The prefix of our temporaries for `fileName`.
std::string TemporaryPrefix(const std::string& fileName)
{
    return fileName + ".nbsave-";
}

// Removes the temporaries of `fileName` in `folder` whose process is gone: a save killed
// between writing and renaming leaves its temporary behind. A temporary of a process that
// still runs may be its save in progress, and is left alone.
void RemoveStaleTemporaries(const fs::path& folder, const std::string& fileName)
{
    const std::string prefix = TemporaryPrefix(fileName);
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error)
        return;
    std::vector<fs::path> stale;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // "<pid>-XXXXXX", exactly as mkstemp fills the template.
        const std::string rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || dash > 10 || rest.size() != dash + 7
            || rest.find_first_not_of("0123456789") != dash)
            continue;
        const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
        const bool gone = pid <= 0 || pid > INT32_MAX
            || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
        if (pid == ::getpid() || gone) {
            std::error_code kind;
            if (fs::is_regular_file(fs::symlink_status(entry.path(), kind)))
                stale.push_back(entry.path());
        }
    }
    for (const fs::path& path : stale)
        ::unlink(path.c_str());
}

// A new temporary of ours beside `fileName`'s in `folder`, made and closed; empty when none
// could be made.
std::string MakeTemporary(const fs::path& folder, const std::string& fileName)
{
    std::string temporary
        = (folder / (TemporaryPrefix(fileName) + std::to_string(::getpid()) + "-XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return std::string();
    ::close(fd);
    return temporary;
}

// Keeps the file at `path` also as `backup`, replacing an older backup. Nothing to keep
// is fine. The new backup is made whole under a temporary name and renamed over the old
// one in one step, so that a backup is there at every instant, whenever the save dies.
bool KeepAsBackup(const std::string& path, const std::string& backup)
{
    struct stat old { };
    if (::lstat(path.c_str(), &old) != 0)
        return errno == ENOENT;
    const fs::path target(backup);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string fileName = target.filename().string();
    RemoveStaleTemporaries(folder, fileName);
    // The name carries our process id, so no other save takes it between these steps.
    const std::string temporary = MakeTemporary(folder, fileName);
    if (temporary.empty())
        return false;
    bool made = ::unlink(temporary.c_str()) == 0 && ::link(path.c_str(), temporary.c_str()) == 0;
    if (!made) {
        // A file system without hard links: a copy does as well, only slower.
        std::error_code failed;
        fs::copy_file(path, temporary, fs::copy_options::overwrite_existing, failed);
        made = !failed;
    }
    if (made && ::rename(temporary.c_str(), backup.c_str()) == 0)
        return true;
    ::unlink(temporary.c_str());
    return false;
}

// Marks the save as a file write for as long as it runs: a close that is slow only because
// the disk is busy must not be cut in the middle of it.
class FileWrite {
public:
    FileWrite() { NbBeginFileWrite(); }
    ~FileWrite() { NbEndFileWrite(); }
    FileWrite(const FileWrite&) = delete;
    FileWrite& operator=(const FileWrite&) = delete;
};

} // namespace

bool NbReplaceFile(const std::string& path, const std::string& bytes, const std::string& backupPath)
{
    const FileWrite writing;
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string fileName = target.filename().string();
    RemoveStaleTemporaries(folder, fileName);
    std::string temporary
        = (folder / (TemporaryPrefix(fileName) + std::to_string(::getpid()) + "-XXXXXX")).string();

    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, ModeFor(path)) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ReadsBackAs(temporary, bytes);
    // The old file stays at its name while the backup is made, and the rename swaps the
    // new one in over it in one step.
    ok = ok && (backupPath.empty() || KeepAsBackup(path, backupPath));
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}
