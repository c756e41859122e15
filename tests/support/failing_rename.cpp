// rename() of the test program, in front of the C library's: the program's own code and
// the C++ library's filesystem::rename both reach it.
#include "tests/support/failing_rename.h"

#include <cerrno>
#include <mutex>
#include <string>

#include <dlfcn.h>

namespace {

std::mutex Guard;
std::string FailingDestination;

std::string Absolute(const char* path)
{
    std::error_code ignored;
    return std::filesystem::absolute(path, ignored).lexically_normal().string();
}

} // namespace

void NbFailRenamesOnto(const std::filesystem::path& destination)
{
    std::lock_guard<std::mutex> lock(Guard);
    FailingDestination = destination.empty() ? std::string() : Absolute(destination.c_str());
}

extern "C" int rename(const char* from, const char* to)
{
    {
        std::lock_guard<std::mutex> lock(Guard);
        if (!FailingDestination.empty() && to != nullptr && Absolute(to) == FailingDestination) {
            errno = EIO;
            return -1;
        }
    }
    using RenameFunction = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<RenameFunction>(dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}
