// nb_demo_builder: makes a game's folder (the demo's, or one of a maker's own) from its sources.
//
//   nb_demo_builder [--demo-art] SOURCES SCRIPTS OUTPUT
//
// SOURCES is the game's source folder (demo/ in the repository): "GameEngine.cnf",
// "game.txt" (start level and language), level descriptions in levels/, language texts in
// languages/<Language>.txt, scripts in scripts/. Every other file in its folders is one
// of the game's own data files, taken as it is under its path (lower case): TGA images
// (fonts too), WAV and Ogg sounds, and animation libraries (.ani), each checked with the
// engine's own readers first. SCRIPTS holds the scripts compiled by the build. OUTPUT
// becomes the game folder: the two settings files, the data pack "<AppTitle>.dat" and the
// loose files the pack was made from. With --demo-art, as the demo is built, the demo's
// pictures and sounds are drawn and synthesised here too (a file of the game's of the same
// name takes their place); a game of a maker's own gets none of them. The levels
// are written by the engine's own level writer and "Game.cnf" by the game object. The
// folder is built beside OUTPUT and put in its place only when everything in it was made.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/init.h>
#include <wx/mstream.h>

#include "core/app_core.h"
#include "core/data_names.h"
#include "core/latin1_text.h"
#include "core/tga.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "platform/audio/audio_decoder.h"
#include "tools/demo_builder/art.h"
#include "tools/demo_builder/folder_swap.h"
#include "tools/demo_builder/language_file.h"
#include "tools/demo_builder/level_description.h"
#include "tools/demo_builder/wav_file.h"
#include "tools/packer/pack_writer.h"
#include "world/anim_library.h"
#include "world/texture.h"
#include "world/world_context.h"

namespace fs = std::filesystem;

namespace {

// Everything the build does; the first failure stops it with its reason.
class Build {
public:
    Build(fs::path sources, fs::path scripts, fs::path output, bool demoArt)
        : DemoArt(demoArt)
        , Sources(std::move(sources))
        , Scripts(std::move(scripts))
        , Output(std::move(output))
        , Staging(Output.string() + ".new")
    {
        // Messages of the engine's writers are failures of the build.
        Core.SetMessageHandler([this](const wxString& text, const wxString&, long) {
            Fail(NbToLatin1(text));
            return wxOK;
        });
    }

    bool Run()
    {
        std::error_code ignored;
        fs::remove_all(Staging, ignored);
        if (!fs::create_directories(Staging, ignored))
            return Fail("cannot create " + Staging.string());
        // The demo's art comes first, so that a file of the game's own takes its place.
        const bool made = ReadSettings() && (!DemoArt || (MakeArt() && MakeSounds()))
            && TakeOwnFiles() && MakeTexts() && CopyScripts() && MakeLevels() && CheckReferences()
            && MakeGameSettings() && MakePack();
        if (!made || !Error.empty()) {
            fs::remove_all(Staging, ignored);
            return false;
        }
        // The old game folder stays whole until the new one has taken its name.
        if (!NbSwapInFolder(Staging, Output))
            return Fail("cannot move " + Staging.string() + " to " + Output.string());
        return true;
    }

    const std::string& Reason() const { return Error; }

private:
    bool Fail(const std::string& what)
    {
        if (Error.empty())
            Error = what;
        return false;
    }

    static bool ReadFile(const fs::path& path, std::string& bytes)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        std::ostringstream text;
        text << in.rdbuf();
        bytes = text.str();
        return static_cast<bool>(in) || in.eof();
    }

    bool WriteData(const std::string& name, const std::string& bytes)
    {
        const fs::path path = Staging / name;
        std::error_code ignored;
        fs::create_directories(path.parent_path(), ignored);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out)
            return Fail("cannot write " + path.string());
        Made.insert(name);
        return true;
    }

    // Key=value lines of a small settings text; `#` starts a comment line.
    static std::string Setting(const std::string& text, const std::string& key)
    {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind(key + "=", 0) == 0)
                return line.substr(key.size() + 1);
        }
        return {};
    }

    bool ReadSettings()
    {
        std::string engineSettings, game;
        if (!ReadFile(Sources / "GameEngine.cnf", engineSettings))
            return Fail("cannot read " + (Sources / "GameEngine.cnf").string());
        if (!ReadFile(Sources / "game.txt", game))
            return Fail("cannot read " + (Sources / "game.txt").string());
        Title = Setting(engineSettings, "AppTitle");
        StartLevel = Setting(game, "StartLevel");
        Language = Setting(game, "Language");
        if (Title.empty() || StartLevel.empty() || Language.empty())
            return Fail(
                "AppTitle in GameEngine.cnf, StartLevel and Language in game.txt are needed");
        std::ofstream out(Staging / "GameEngine.cnf", std::ios::binary);
        out << engineSettings;
        return out ? true : Fail("cannot write GameEngine.cnf");
    }

    bool MakeArt()
    {
        for (const NbArtImage& image : DrawDemoArt()) {
            const NbCanvas& picture = image.Picture;
            if (!WriteTga((Staging / image.Name).string(), static_cast<uint16_t>(picture.Width()),
                    static_cast<uint16_t>(picture.Height()), picture.Pixels().data(), true))
                return Fail("cannot write " + image.Name);
            Made.insert(image.Name);
        }
        return true;
    }

    // The image names an animation library asks the engine's image registry for, read by
    // the engine's own library reader.
    class LibraryImages : public NbBasicWorldContext {
    public:
        std::vector<std::pair<std::string, NbImageUse>> Asked;
        NbTexture* GetOrLoadImage(const std::string& name, NbTexture* fallback, bool reload,
            bool compress, NbImageUse use) override
        {
            Asked.emplace_back(name, use);
            return NbBasicWorldContext::GetOrLoadImage(name, fallback, reload, compress, use);
        }
    };

    // What the engine's readers make of a data file of the game's own: empty when they
    // take it, else why not.
    static std::string CheckImage(const std::string& bytes)
    {
        wxMemoryInputStream forTexture(bytes.data(), bytes.size());
        NbTexture texture;
        wxMemoryInputStream forFont(bytes.data(), bytes.size());
        wxImage picture;
        if (!ReadTgaTexture(forTexture, texture) || !ReadTga(forFont, picture, NbTgaRefusal::Quiet))
            return "not a TGA image the engine reads (uncompressed, 8, 24 or 32 bits a pixel)";
        return {};
    }

    static std::string CheckSound(const std::string& bytes)
    {
        if (!DecodeAudioSample(bytes.data(), bytes.size()))
            return "not a sound the engine can decode";
        return {};
    }

    std::string CheckLibrary(const std::string& bytes) const
    {
        LibraryImages images;
        NbAnimLibrary library;
        wxMemoryInputStream stream(bytes.data(), bytes.size());
        const std::vector<std::string> problems = ReadAnimLibrary(library, stream, 0, 0);
        if (!problems.empty())
            return problems.front();
        for (const auto& [name, use] : images.Asked) {
            const std::string data = NormaliseDataName(name);
            if (!Made.contains(data))
                return std::string("names the ")
                    + (use == NbImageUse::Picture ? "image " : "collision mask ") + data
                    + (DemoArt ? ", which is neither in the game's folder nor drawn by the builder"
                               : ", which is not in the game's folder");
        }
        return {};
    }

    // The game's own data files: every file of the source folder but the settings at its
    // top and the sources of levels, texts and scripts. Images and sounds come first, so
    // that the libraries can be checked against every image there is.
    bool TakeOwnFiles()
    {
        std::vector<std::pair<fs::path, std::string>> files; // source, data name
        std::error_code failed;
        for (auto entry = fs::recursive_directory_iterator(Sources, failed);
             entry != fs::recursive_directory_iterator(); entry.increment(failed)) {
            if (failed)
                break;
            const fs::path relative = fs::relative(entry->path(), Sources);
            const std::string top = relative.begin()->string();
            const bool sourcesOfTheirOwn = entry.depth() == 0
                && (!entry->is_directory() || top == "levels" || top == "languages"
                    || top == "scripts");
            // Hidden files and folders are the tools' and the file system's, not the game's.
            if (sourcesOfTheirOwn || relative.filename().string().rfind('.', 0) == 0) {
                if (entry->is_directory())
                    entry.disable_recursion_pending();
                continue;
            }
            if (entry->is_regular_file())
                files.emplace_back(entry->path(), NormaliseDataName(relative.generic_string()));
        }
        if (failed)
            return Fail("cannot list " + Sources.string());
        std::sort(files.begin(), files.end());

        std::set<std::string> taken;
        std::vector<std::pair<fs::path, std::string>> libraries;
        for (const auto& [source, name] : files) {
            if (!taken.insert(name).second)
                return Fail(source.string() + ": another file of the folder has the data name "
                    + name + " (names are read in lower case)");
            const std::string extension = AsciiLower(source.extension().string());
            if (extension == ".ani") {
                libraries.emplace_back(source, name);
                continue;
            }
            std::string bytes;
            if (!ReadFile(source, bytes))
                return Fail("cannot read " + source.string());
            std::string refusal;
            if (extension == ".tga")
                refusal = CheckImage(bytes);
            else if (extension == ".wav" || extension == ".ogg")
                refusal = CheckSound(bytes);
            else
                refusal = "the builder takes TGA images, WAV and Ogg sounds and .ani animation "
                          "libraries, and this is none of them";
            if (!refusal.empty())
                return Fail(source.string() + ": " + refusal);
            if (!WriteData(name, bytes))
                return false;
        }
        for (const auto& [source, name] : libraries) {
            std::string text;
            if (!ReadFile(source, text))
                return Fail("cannot read " + source.string());
            if (const std::string refusal = CheckLibrary(text); !refusal.empty())
                return Fail(source.string() + ": " + refusal);
            if (!WriteData(name, text))
                return false;
        }
        return true;
    }

    bool MakeTexts()
    {
        for (const fs::path& source : SourceFiles("languages", ".txt")) {
            std::string text, error;
            std::vector<NbLanguageText> texts;
            if (!ReadFile(source, text))
                return Fail("cannot read " + source.string());
            if (!ParseLanguageSource(text, texts, error))
                return Fail(source.string() + ": " + error);
            const std::string folder = AsciiLower(source.stem().string());
            if (!WriteData(folder + "/language.dat", BuildLanguageDatabase(texts)))
                return false;
        }
        return true;
    }

    bool MakeSounds()
    {
        constexpr uint32_t rate = 22050;
        return WriteData("sounds/chime.wav", BuildWav(SynthChime(rate), rate))
            && WriteData("sounds/step.wav", BuildWav(SynthStep(rate), rate));
    }

    // The compiled image of every script source, and nothing else the folder may hold.
    bool CopyScripts()
    {
        for (const fs::path& source : SourceFiles("scripts", ".sma")) {
            const std::string image = source.stem().string() + ".amx";
            std::string bytes;
            if (!ReadFile(Scripts / image, bytes))
                return Fail("cannot read the compiled script " + (Scripts / image).string());
            if (!WriteData("scripts/" + AsciiLower(image), bytes))
                return false;
        }
        return true;
    }

    bool MakeLevels()
    {
        for (const fs::path& source : SourceFiles("levels", ".txt")) {
            std::string text, error;
            if (!ReadFile(source, text))
                return Fail("cannot read " + source.string());
            NbEngine engine;
            NbLevelReferences references;
            if (!BuildLevelFromDescription(
                    text, source.filename().string(), Staging, engine, references, error))
                return Fail(error);
            const std::string name = "levels/" + AsciiLower(source.stem().string()) + ".level";
            fs::create_directories(Staging / "levels");
            if (!engine.WriteLevelFile((Staging / name).string(), false))
                return Fail("the level writer refused " + name);
            Made.insert(name);
            const std::string description = "levels/" + source.filename().string();
            for (const std::string& file : references.Files)
                References.emplace(file, description);
            if (!references.NextLevel.empty())
                References.emplace("levels/" + AsciiLower(references.NextLevel), description);
        }
        return true;
    }

    bool CheckReferences()
    {
        References.emplace("levels/" + AsciiLower(StartLevel), "game.txt");
        References.emplace(AsciiLower(Language) + "/language.dat", "game.txt");
        for (const auto& [name, namedBy] : References)
            if (!Made.contains(name))
                return Fail(namedBy + " names " + name + ", " + WhyNotMade(name));
        return true;
    }

    // Why a data name the game names is not among the files made: the source the builder
    // would make it from is not there, or the file is not in the game's folder.
    std::string WhyNotMade(const std::string& name) const
    {
        const fs::path path(name);
        const std::string stem = path.stem().string();
        if (name == AsciiLower(Language) + "/language.dat")
            return "which is not made: the game has no languages/" + Language + ".txt";
        if (name.starts_with("levels/") && path.extension() == ".level")
            return "which is not made: the game has no levels/" + stem + ".txt";
        if (name.starts_with("scripts/") && path.extension() == ".amx")
            return "which is not made: the game has no scripts/" + stem + ".sma";
        return DemoArt ? "which is neither in the game's folder nor drawn by the builder"
                       : "which is not in the game's folder";
    }

    bool MakeGameSettings()
    {
        // The reset reads a "Game.cnf" of the working directory; the fresh folder has none.
        const fs::path previous = fs::current_path();
        fs::current_path(Staging);
        bool saved;
        {
            NbGame game;
            game.ResetGameSettings();
            game.SetStartLevelName(StartLevel);
            game.SetLanguageName(Language);
            saved = game.SaveSettings("Game.cnf");
        }
        fs::current_path(previous);
        return saved ? true : Fail("cannot write Game.cnf");
    }

    bool MakePack()
    {
        // Every data file, but not the two settings files, which are always loose.
        std::vector<std::string> names(Made.begin(), Made.end());
        std::ofstream pack(Staging / (Title + ".dat"), std::ios::binary | std::ios::trunc);
        std::string error;
        const bool written = WriteDataPack(
            pack, names.size(), [&](size_t i) { return names[i]; },
            [&](size_t i, std::string& bytes) { return ReadFile(Staging / names[i], bytes); }, 9,
            error);
        pack.close();
        if (!written || !pack)
            return Fail("cannot write the data pack: " + error);
        return true;
    }

    // The files of a source folder with that extension, in name order.
    std::vector<fs::path> SourceFiles(const std::string& folder, const std::string& extension)
    {
        std::vector<fs::path> files;
        std::error_code failed;
        for (const fs::directory_entry& entry : fs::directory_iterator(Sources / folder, failed))
            if (entry.is_regular_file() && entry.path().extension() == extension)
                files.push_back(entry.path());
        if (failed)
            Fail("cannot list " + (Sources / folder).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    // Whether the demo's pictures and sounds are made: the demo's build asks for them.
    bool DemoArt;
    fs::path Sources;
    fs::path Scripts;
    fs::path Output;
    fs::path Staging;
    NbAppCore Core;
    std::string Title;
    std::string StartLevel;
    std::string Language;
    // Data names written so far, and those the levels and settings refer to, each with the
    // source that names it first ("levels/room.txt", "game.txt").
    std::set<std::string> Made;
    std::map<std::string, std::string> References;
    std::string Error;
};

} // namespace

int main(int argc, char** argv)
{
    const bool demoArt = argc == 5 && std::string(argv[1]) == "--demo-art";
    if (argc != 4 + (demoArt ? 1 : 0)) {
        std::fprintf(stderr, "usage: nb_demo_builder [--demo-art] SOURCES SCRIPTS OUTPUT\n");
        return 2;
    }
    char** folders = argv + (demoArt ? 2 : 1);
    // The toolkit's base services (the engine and game objects are toolkit timers).
    wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        std::fprintf(stderr, "nb_demo_builder: the toolkit did not start\n");
        return 1;
    }
    Build build(
        fs::absolute(folders[0]), fs::absolute(folders[1]), fs::absolute(folders[2]), demoArt);
    if (!build.Run()) {
        std::fprintf(stderr, "nb_demo_builder: %s\n", build.Reason().c_str());
        return 1;
    }
    return 0;
}
