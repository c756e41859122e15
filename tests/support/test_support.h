// What every test may use: an application core with a message recorder, temporary
// folders, and the toolkit's asserts turned into test failures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/string.h>

#include "core/app_core.h"

// The toolkit's asserts become test failures (installed by both test mains).
void NbInstallAssertHandlerForTests();

// Each test starts without the termination request an earlier one made (closing a window,
// a signal); installed by both test mains.
void NbForgetTerminationBetweenTests();

struct NbRecordedMessage {
    std::string Text;
    std::string Caption;
    long Style = 0;
};

// An application core for tests: records every message box instead of showing it and
// answers each with `Answer` (wxOK by default), and every line meant for standard error
// about a file that could not be loaded (without its newline).
class NbTestAppCore : public NbAppCore {
public:
    NbTestAppCore();
    std::vector<NbRecordedMessage> Messages;
    std::vector<std::string> Diagnostics;
    int Answer;
};

// A fresh temporary folder, removed with everything in it when the object goes.
class NbTempDir {
public:
    NbTempDir();
    ~NbTempDir();
    NbTempDir(const NbTempDir&) = delete;
    NbTempDir& operator=(const NbTempDir&) = delete;

    const std::filesystem::path& Path() const { return Root; }
    std::filesystem::path operator/(const std::string& relative) const { return Root / relative; }
    // Writes a file (folders made as needed) and returns its path.
    std::filesystem::path Write(const std::string& relative, const std::string& bytes) const;
    static std::string Read(const std::filesystem::path& path);

private:
    std::filesystem::path Root;
};

// A zlib stream of `head`, then `chunk` `times` times over, made without deflating it all:
// after a full flush the compressor starts afresh, so the chunk's bytes repeat. Its check
// value is wrong, which only the very end of the stream would show.
std::string NbCompressRepeating(const std::string& head, const std::string& chunk, size_t times);
// A data pack whose entries, one for each name, each claim 4 GiB inflated and share one
// stream that gives zeros for at least that long (a reader that believes the index inflates
// it all).
std::string NbFourGigabytePack(const std::vector<std::string>& names);
// A data pack of one good entry, `name`: that many mebibytes of zeros, the first bytes
// `prefix` (shorter than a mebibyte), deflated without ever holding them all.
std::string NbZeroPack(
    const std::string& name, uint32_t megabytes, const std::string& prefix = std::string());
// The large entry the memory tests read: "Game.dat" written in the working directory, the
// pack of NbZeroPack(name, megabytes), and `core` reading from it. Its size in bytes; 0
// when the pack's index cannot be read.
int64_t NbUseZeroPack(NbAppCore& core, const std::string& name, uint32_t megabytes,
    const std::string& prefix = std::string());
// `pack` with the zlib stream of its entry `name` spoilt (a middle run of its bytes turned
// over): the index still lists the entry, but it cannot be read.
std::string NbSpoilPackEntry(std::string pack, const std::string& name);
// Turns the middle third of `bytes` over, so that a zlib stream fails its checks.
std::string NbSpoilMiddle(std::string bytes);
// A file the engine finds but cannot read, whoever runs the tests (root reads a file of any
// mode): larger than 4 GiB, and sparse, so it costs no disk.
void NbWriteUnreadableFile(const std::filesystem::path& path);

// The memory resident at the peak while `work` ran, above what was resident when it began
// (the kernel's high-water mark, reset first), in times `size`; also recorded as the test's
// property "PeakTimesTheSize". None where the mark cannot be reset.
std::optional<double> NbPeakTimes(int64_t size, const std::function<void()>& work);
// Whether a peak of NbPeakTimes is the size once, with the pieces of a stream on top (within
// a tenth). Under AddressSanitizer an eighth more may come with it: the runtime's shadow of
// a large block, which it commits for some blocks and not for others.
::testing::AssertionResult NbHeldOnce(double times);

// Changes the working directory for the life of the object.
class NbScopedWorkingDirectory {
public:
    explicit NbScopedWorkingDirectory(const std::filesystem::path& path);
    ~NbScopedWorkingDirectory();

private:
    std::filesystem::path Previous;
};
