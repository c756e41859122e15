// What every test may use: an application core with a message recorder, temporary
// folders, and the toolkit's asserts turned into test failures.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <wx/string.h>

#include "core/app_core.h"

// The toolkit's asserts become test failures (installed by both test mains).
void NbInstallAssertHandlerForTests();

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

// Changes the working directory for the life of the object.
class NbScopedWorkingDirectory {
public:
    explicit NbScopedWorkingDirectory(const std::filesystem::path& path);
    ~NbScopedWorkingDirectory();

private:
    std::filesystem::path Previous;
};
