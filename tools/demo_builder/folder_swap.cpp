// Exchanging a built folder with the old one.
#include "tools/demo_builder/folder_swap.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>

namespace fs = std::filesystem;

// A missing `output` only needs a plain rename. `symlink_status` makes a link at `output` count as
// present even when it points nowhere, so such a link takes the exchange path.
bool NbSwapInFolder(const fs::path& staging, const fs::path& output)
{
    std::error_code error;
    if (!fs::exists(fs::symlink_status(output, error)))
        return std::rename(staging.c_str(), output.c_str()) == 0;

    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, output.c_str(), RENAME_EXCHANGE) == 0) {
        // `staging` now holds the old folder.
        fs::remove_all(staging, error);
        return true;
    }
    // Only these errors, which mean the exchange itself is not supported, fall through to the
    // move-aside path. Any other failure returns at once with both folders untouched.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;

    const fs::path aside = output.string() + ".old";
    fs::remove_all(aside, error);
    if (std::rename(output.c_str(), aside.c_str()) != 0)
        return false;
    if (std::rename(staging.c_str(), output.c_str()) != 0) {
        // Moves the old folder back, so `output` is not left missing when the new one cannot take
        // its place.
        std::rename(aside.c_str(), output.c_str());
        return false;
    }
    fs::remove_all(aside, error);
    return true;
}
