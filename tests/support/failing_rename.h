// Makes the C library's rename() fail for one destination, so that tests can stand a kill
// between the steps of a file or folder replacement: what the program leaves behind when
// its last rename never happens. Link failing_rename.cpp into the test that uses it.
#pragma once

#include <filesystem>

// From now on, rename() onto `destination` (compared as absolute paths) fails with EIO; an
// empty path lets every rename through again.
void NbFailRenamesOnto(const std::filesystem::path& destination);

// Fails renames onto a destination for the life of the object.
class NbFailingRename {
public:
    explicit NbFailingRename(const std::filesystem::path& destination)
    {
        NbFailRenamesOnto(destination);
    }
    ~NbFailingRename() { NbFailRenamesOnto({}); }
    NbFailingRename(const NbFailingRename&) = delete;
    NbFailingRename& operator=(const NbFailingRename&) = delete;
};
