// Programs run on a private X server.
#include "tests/support/program_on_x.h"

#include <cstdlib>

NbProgramOnX::NbProgramOnX(int screenWidth, int screenHeight)
    : X(screenWidth, screenHeight)
{
    // Every object gets its own home folder. If mkdtemp fails, Home stays empty and Ok() is false.
    char pattern[] = "/tmp/nbhome-XXXXXX";
    if (mkdtemp(pattern))
        Home = pattern;
}

NbProgramOnX::~NbProgramOnX()
{
    std::error_code ignored;
    if (!Home.empty())
        std::filesystem::remove_all(Home, ignored);
}

std::unique_ptr<NbChildProcess> NbProgramOnX::Start(const std::string& program,
    const std::filesystem::path& folder,
    const std::vector<std::pair<std::string, std::string>>& environment) const
{
    NbChildOptions options;
    options.Args = { program };
    options.WorkingDirectory = folder;
    // DISPLAY and HOME come first and the caller's pairs follow. NbChildProcess drops inherited
    // entries with these names.
    options.Environment = { { "DISPLAY", X.Name() }, { "HOME", Home.string() } };
    options.Environment.insert(options.Environment.end(), environment.begin(), environment.end());
    return std::make_unique<NbChildProcess>(options);
}

// Shown windows only: the toolkit's hidden leader window carries the program's name.
std::vector<unsigned long> NbProgramOnX::ShownWindows(const std::string& name) const
{
    return NbSearchWindows(X.Name(), { "--onlyvisible", "--name", name });
}

unsigned long NbProgramOnX::WaitForWindow(
    const std::string& name, std::chrono::milliseconds timeout) const
{
    std::vector<unsigned long> found;
    // Each poll stores its search in found, so the last search decides the answer: its first
    // window id, or 0 when none came within the timeout.
    NbWaitUntil([&] { return !(found = ShownWindows(name)).empty(); }, timeout);
    return found.empty() ? 0 : found.front();
}

bool NbProgramOnX::WaitUntilGone(const std::string& name, std::chrono::milliseconds timeout) const
{
    // Answers true as soon as a search finds no shown window, and false if one is still shown when
    // the time runs out.
    return NbWaitUntil([&] { return ShownWindows(name).empty(); }, timeout);
}
