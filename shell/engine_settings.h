// "GameEngine.cnf": the engine's own settings (window, title, data directory, a few
// flags), read once at start-up and never written.
#pragma once

#include <cstdint>

class NbAppCore;
class wxConfigBase;
class wxFileConfig;

// The largest "SizeX" and "SizeY" taken (the smallest is 1); a value outside is refused
// with a line on standard error and the size stays as it was.
inline constexpr int32_t NbMaxWindowSide = 8192;
// A settings file larger than this, or one that is not text, is not read at all: a line
// on standard error says so and every setting keeps its default.
inline constexpr uintmax_t NbMaxSettingsFileBytes = 64 * 1024;

// The settings file object: "GameEngine.cnf" in the working directory and no other file.
// Its bytes are read as Latin-1, so every byte of a value comes back as it stands.
wxFileConfig* NbOpenEngineSettingsFile();

// Reads the settings into the application core, changes the working directory to
// "AppDir" when it names one, then derives the data pack's name: "<AppTitle>.dat" when
// that file exists there and the editor mode is off, else none. A key that is absent, or
// whose value is not of its type, leaves its field as it was. Returns true.
bool NbLoadEngineSettings(NbAppCore& app, const wxConfigBase& config);

// "EnableTraceScriptDebug", read by start-up right after the others.
void NbLoadTraceScriptDebugSetting(NbAppCore& app, const wxConfigBase& config);
