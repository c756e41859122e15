// "GameEngine.cnf": the engine's own settings (window, title, data directory, a few
// flags), read once at start-up and never written.
#pragma once

class NbAppCore;
class wxConfigBase;
class wxFileConfig;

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
