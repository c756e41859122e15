// A program run as a user runs it: in a folder of its own, on a private X server, with a
// home folder of its own (where the engine's single-instance claim lives). Tests start it,
// wait for its window and drive it from outside.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/x_server.h"

class NbProgramOnX {
public:
    explicit NbProgramOnX(int screenWidth = 1280, int screenHeight = 1024);
    ~NbProgramOnX();
    NbProgramOnX(const NbProgramOnX&) = delete;
    NbProgramOnX& operator=(const NbProgramOnX&) = delete;

    bool Ok() const { return X.Ok() && !Home.empty(); }
    const std::string& Display() const { return X.Name(); }

    // Starts the program in the folder, with the X server and the home folder in its
    // environment and the extra variables on top.
    std::unique_ptr<NbChildProcess> Start(const std::string& program,
        const std::filesystem::path& folder,
        const std::vector<std::pair<std::string, std::string>>& environment = {}) const;

    // The first shown window of that name (a regular expression) once there is one; 0 when
    // none came within the time. Generous by default: a loaded machine starts programs slowly.
    unsigned long WaitForWindow(const std::string& name,
        std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    // True once no shown window of that name is left.
    bool WaitUntilGone(const std::string& name,
        std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

    NbPrivateXServer X;
    std::filesystem::path Home;

private:
    std::vector<unsigned long> ShownWindows(const std::string& name) const;
};
