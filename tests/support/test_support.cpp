// Test support shared by the headless and display test mains.
#include "tests/support/test_support.h"

#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>
#include <wx/debug.h>

void NbInstallAssertHandlerForTests()
{
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func,
                           const wxString& cond, const wxString& msg) {
        ADD_FAILURE_AT(file.utf8_str().data(), line)
            << "toolkit assert in " << func.utf8_str().data() << ": " << cond.utf8_str().data()
            << " " << msg.utf8_str().data();
    });
}

NbTestAppCore::NbTestAppCore()
    : Answer(wxOK)
{
    SetMessageHandler([this](const wxString& text, const wxString& caption, long style) {
        Messages.push_back({ std::string(text.ToStdString(wxConvISO8859_1)),
            std::string(caption.ToStdString(wxConvISO8859_1)), style });
        return Answer;
    });
    SetDiagnosticHandler([this](const std::string& line) {
        Diagnostics.push_back(line.substr(0, line.find_last_not_of('\n') + 1));
    });
}

NbTempDir::NbTempDir()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << "nbtest-" << std::hex << random() << random();
        std::filesystem::path candidate = std::filesystem::temp_directory_path() / name.str();
        if (std::filesystem::create_directory(candidate)) {
            Root = candidate;
            return;
        }
    }
    throw std::runtime_error("no temporary folder");
}

NbTempDir::~NbTempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
}

std::filesystem::path NbTempDir::Write(const std::string& relative, const std::string& bytes) const
{
    std::filesystem::path path = Root / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string NbTempDir::Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

NbScopedWorkingDirectory::NbScopedWorkingDirectory(const std::filesystem::path& path)
    : Previous(std::filesystem::current_path())
{
    std::filesystem::current_path(path);
}

NbScopedWorkingDirectory::~NbScopedWorkingDirectory()
{
    std::error_code ignored;
    std::filesystem::current_path(Previous, ignored);
}
