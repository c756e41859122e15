// A busy disk for a program under test, put in front of the C library's fsync() with
// LD_PRELOAD: fsync() of a file whose name starts with $NB_SLOW_FSYNC_PREFIX takes
// $NB_SLOW_FSYNC_MS milliseconds longer, and says so first on standard error
// ("slow fsync: NAME"). Every other call goes straight through.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <unistd.h>

namespace {

bool Slowed(int fd)
{
    const char* prefix = std::getenv("NB_SLOW_FSYNC_PREFIX");
    if (prefix == nullptr || *prefix == '\0')
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    const char* slash = std::strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    if (std::strncmp(name, prefix, std::strlen(prefix)) != 0)
        return false;
    std::fprintf(stderr, "slow fsync: %s\n", name);
    return true;
}

// Sleeps the whole time, signals or not.
void Wait(long milliseconds)
{
    timespec until {};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += milliseconds / 1000;
    until.tv_nsec += (milliseconds % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
        ++until.tv_sec;
        until.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) { }
}

} // namespace

extern "C" int fsync(int fd)
{
    using FsyncFunction = int (*)(int);
    static const auto real = reinterpret_cast<FsyncFunction>(dlsym(RTLD_NEXT, "fsync"));
    if (Slowed(fd)) {
        const char* milliseconds = std::getenv("NB_SLOW_FSYNC_MS");
        Wait(milliseconds != nullptr ? std::atol(milliseconds) : 0);
    }
    return real(fd);
}
