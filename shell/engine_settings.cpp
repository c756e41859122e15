// Reading "GameEngine.cnf".
#include "shell/engine_settings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <wx/fileconf.h>
#include <wx/sstream.h>

#include "core/app_core.h"
#include "core/c_numbers.h"
#include "core/latin1_text.h"
#include "core/toolkit_log.h"

namespace {
// The value of a root-level key (environment variables expanded, as the toolkit does),
// nothing when the key is absent.
std::optional<std::string> ReadText(const wxConfigBase& config, const char* key)
{
    wxString value;
    if (!config.HasEntry(key) || !config.Read(key, &value))
        return std::nullopt;
    return NbToLatin1(value);
}

template <class Field> void ReadBool(const wxConfigBase& config, const char* key, Field& field)
{
    if (auto text = ReadText(config, key))
        if (auto number = NbParseInt32(*text))
            field = *number != 0 ? 1 : 0;
}

void ReadInt(const wxConfigBase& config, const char* key, int32_t& field)
{
    if (auto text = ReadText(config, key))
        if (auto number = NbParseInt32(*text))
            field = *number;
}

// A window side the display, GL and the offscreen picture can all take; beyond it the
// start would fail. One outside is refused and the field keeps its value.
void ReadWindowSide(const wxConfigBase& config, const char* key, int32_t& field)
{
    int32_t value = field;
    ReadInt(config, key, value);
    if (value >= 1 && value <= NbMaxWindowSide) {
        field = value;
        return;
    }
    std::fprintf(stderr, "GameEngine.cnf: %s=%d is outside 1 to %d; %d is used.\n", key,
        static_cast<int>(value), static_cast<int>(NbMaxWindowSide), static_cast<int>(field));
}

// Why the file is not one the settings can be read from: larger than any settings file,
// or not text. Empty when it can be read, or is not there at all.
std::string WhyNotASettingsFile(const char* name)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(name, error);
    if (error)
        return {};
    if (size > NbMaxSettingsFileBytes)
        return "it is larger than " + std::to_string(NbMaxSettingsFileBytes / 1024) + " KiB";
    std::ifstream in(name, std::ios::binary);
    const std::string bytes { std::istreambuf_iterator<char>(in),
        std::istreambuf_iterator<char>() };
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') || byte == 0x7F)
            return "it is not a text file";
    }
    return {};
}
} // namespace

wxFileConfig* NbOpenEngineSettingsFile()
{
    const char* const name = "GameEngine.cnf";
    const std::string why = WhyNotASettingsFile(name);
    if (!why.empty()) {
        // Nothing of it is read, and the file is left as it is.
        std::fprintf(stderr, "GameEngine.cnf is not read: %s; the default settings are used.\n",
            why.c_str());
        wxStringInputStream nothing(wxEmptyString);
        return new wxFileConfig(nothing, wxConvISO8859_1);
    }
    // The reader reports lines it cannot take ("'=' expected") through the toolkit's log;
    // on standard error they never turn into a message box that outlives the window.
    NbToolkitLogToStandardError toStandardError;
    return new wxFileConfig("NbEngineSettings", wxEmptyString, name, wxEmptyString,
        wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_RELATIVE_PATH, wxConvISO8859_1);
}

bool NbLoadEngineSettings(NbAppCore& app, const wxConfigBase& config)
{
    ReadBool(config, "AssertToFile", app.AssertToFile);

    double version = 1.0;
    if (auto text = ReadText(config, "AppVersion"))
        if (auto number = NbParseDouble(*text))
            version = *number;
    app.AppVersion = static_cast<float>(version);

    ReadInt(config, "StartX", app.StartX);
    ReadInt(config, "StartY", app.StartY);
    ReadWindowSide(config, "SizeX", app.SizeX);
    ReadWindowSide(config, "SizeY", app.SizeY);
    ReadBool(config, "CacheAnims", app.CacheAnims);
    ReadInt(config, "FullScreen", app.FullScreen);
    if (auto title = ReadText(config, "AppTitle"))
        app.AppTitle = *title;
    ReadBool(config, "FinalVersion", app.FinalVersion);
    ReadBool(config, "RenderMask", app.RenderMask);

    // The data directory: loose files and the pack are looked up there from now on. One
    // that cannot be entered leaves the working directory as it was.
    if (auto directory = ReadText(config, "AppDir")) {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::path(*directory), ignored);
    }

    // Tested after the directory change, so the pack is found in the data directory.
    app.PackFileName = app.AppTitle + ".dat";
    std::error_code missing;
    if (app.EditorMode != 0
        || !std::filesystem::is_regular_file(std::filesystem::path(app.PackFileName), missing))
        app.PackFileName.clear();
    return true;
}

void NbLoadTraceScriptDebugSetting(NbAppCore& app, const wxConfigBase& config)
{
    app.TraceScriptDebug = 0;
    ReadBool(config, "EnableTraceScriptDebug", app.TraceScriptDebug);
}
