// Reading level descriptions into an engine.
#include "tools/demo_builder/level_description.h"

#include <charconv>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include <wx/log.h>
#include <wx/wfstream.h>

#include "core/data_names.h"
#include "core/tga.h"
#include "engine/engine.h"
#include "engine/entity_factory.h"
#include "world/animate_entity.h"
#include "world/interface_entity.h"
#include "world/texture.h"

namespace {

// Splits a line into words; false when a quote is not closed.
bool SplitWords(const std::string& line, std::vector<std::string>& words)
{
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
        } else if (line[i] == '#') {
            // A "#" starting a word makes the rest of the line a comment. A "#" inside an unquoted
            // word is kept.
            break;
        } else if (line[i] == '"') {
            // The text between quotes becomes one word, spaces kept and quotes dropped, possibly
            // empty. A quote cannot appear inside it.
            const size_t close = line.find('"', i + 1);
            if (close == std::string::npos)
                return false;
            words.push_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
                ++end;
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

// `from_chars` must consume the whole word, so "12x", "+5", an empty word and values outside int's
// range all give nullopt.
std::optional<int> ParseInt(const std::string& word)
{
    int value = 0;
    const auto [end, status] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (status != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

// Reads a description line by line into `Engine`, stopping at the first error, which is kept with
// its line number. After "map", raw lines are map rows until "end". Every file the level names is
// added to `References.Files`.
class DescriptionReader {
public:
    DescriptionReader(const std::string& sourceName, const std::filesystem::path& dataFolder,
        NbEngine& engine, NbLevelReferences& references)
        : SourceName(sourceName)
        , DataFolder(dataFolder)
        , Engine(engine)
        , References(references)
    {
    }

    bool Read(const std::string& text, std::string& error)
    {
        std::istringstream lines(text);
        std::string line;
        // In map mode, lines go to `MapRow` unsplit, so "#" and spaces there are cell characters,
        // not comments or separators.
        while (std::getline(lines, line)) {
            ++LineNumber;
            if (InMap) {
                if (!MapRow(line))
                    break;
                continue;
            }
            std::vector<std::string> words;
            if (!SplitWords(line, words)) {
                Fail("a quote is not closed");
                break;
            }
            if (!words.empty() && !Statement(words))
                break;
        }
        // A file ending inside a map is reported only when no earlier error was recorded.
        if (Error.empty() && InMap)
            Fail("the map has no \"end\"");
        error = Error;
        return Error.empty();
    }

private:
    bool Fail(const std::string& what)
    {
        // Every caller stops reading once this returns false, so `Error` holds the first failure.
        Error = SourceName + ":" + std::to_string(LineNumber) + ": " + what;
        return false;
    }

    // Reads the words from `first` on as numbers; false (and the error) when one is not.
    bool Numbers(const std::vector<std::string>& words, size_t first, size_t count, int* out)
    {
        // `words[0]`, the statement's name, appears in the message. For example, "times 1 2" needs
        // 1 + 3 = 4 words but has 3.
        if (words.size() < first + count)
            return Fail("\"" + words[0] + "\" needs " + std::to_string(count) + " numbers");
        for (size_t i = 0; i < count; ++i) {
            const auto value = ParseInt(words[first + i]);
            if (!value)
                return Fail("\"" + words[first + i] + "\" is not a whole number");
            out[i] = *value;
        }
        return true;
    }

    bool Colour(
        const std::vector<std::string>& words, size_t first, uint8_t& r, uint8_t& g, uint8_t& b)
    {
        int rgb[3];
        if (!Numbers(words, first, 3, rgb))
            return false;
        for (int c : rgb)
            if (c < 0 || c > 255)
                return Fail("a colour component lies outside 0 to 255");
        r = static_cast<uint8_t>(rgb[0]);
        g = static_cast<uint8_t>(rgb[1]);
        b = static_cast<uint8_t>(rgb[2]);
        return true;
    }

    bool Statement(const std::vector<std::string>& words)
    {
        const std::string& what = words[0];
        if (what == "background") {
            // The three components are written straight into the engine's background colour.
            NbBackgroundColour& colour = Engine.BackgroundColour;
            return Colour(words, 1, colour.Red, colour.Green, colour.Blue);
        }
        // A statement with the wrong word count matches no branch and reaches the final failure.
        if (what == "next" && words.size() == 2) {
            Engine.NextLevelName = words[1];
            References.NextLevel = words[1];
            return true;
        }
        if (what == "script" && words.size() == 2) {
            // The normalised name is both set on the engine and listed as a referenced file.
            Engine.LevelScriptName = NormaliseDataName(words[1]);
            References.Files.push_back(Engine.LevelScriptName);
            return true;
        }
        if (what == "times") {
            int times[3];
            if (!Numbers(words, 1, 3, times))
                return false;
            // The three numbers go, in order, to the time-out, fade-in and fade-out.
            Engine.TimeOut = static_cast<int16_t>(times[0]);
            Engine.FadeIn = static_cast<int16_t>(times[1]);
            Engine.FadeOut = static_cast<int16_t>(times[2]);
            return true;
        }
        // Only a one-character key declares a tile. Declaring the same character again replaces
        // its image name. The image is read only when a map row uses it.
        if (what == "tile" && words.size() == 3 && words[1].size() == 1) {
            if (words[1] == ".")
                return Fail("\".\" stands for no tile");
            TileImages[words[1][0]] = NormaliseDataName(words[2]);
            return true;
        }
        if (what == "map") {
            // `Numbers` already records an error for a non-number, so only a zero or negative size
            // needs its own message here.
            if (!Numbers(words, 1, 1, &Cell) || Cell <= 0)
                return Error.empty() ? Fail("the map's cell size must be above 0") : false;
            InMap = true;
            // Each map restarts at row 0, so a second map places its tiles from the same top row
            // as the first.
            MapRowIndex = 0;
            return true;
        }
        if (what == "animated")
            return Animated(words);
        if (what == "text")
            return Text(words);
        return Fail("\"" + what + "\" is not a statement, or has the wrong number of words");
    }

    bool MapRow(const std::string& line)
    {
        std::string row = line;
        if (!row.empty() && row.back() == '\r')
            row.pop_back();
        // "end" closes the map only when it is alone on the line, once a trailing CR is dropped.
        if (row == "end") {
            InMap = false;
            return true;
        }
        // Cells map to pixels by the cell size. With a cell of 32, column 3 of row 2 lands at x =
        // 96, y = 64.
        for (size_t column = 0; column < row.size(); ++column) {
            if (row[column] == '.')
                continue;
            const auto found = TileImages.find(row[column]);
            if (found == TileImages.end())
                return Fail(std::string("no tile is declared for \"") + row[column] + "\"");
            NbTexture* texture = Texture(found->second);
            if (!texture)
                return false;
            std::unique_ptr<NbEntity> tile = NbNewEntityOfKind(NbEntityKindEntity);
            // Every tile gets a fresh engine id and is stored in `Engine.Tiles` under it.
            tile->Id = Engine.TakeNextId();
            tile->Name = "tile " + std::to_string(column) + "," + std::to_string(MapRowIndex);
            tile->IsTile = 1;
            tile->Layer = 0;
            tile->X = static_cast<int32_t>(column) * Cell;
            tile->Y = MapRowIndex * Cell;
            tile->TextureId = texture->Id;
            tile->Image = texture;
            tile->TextureFileName = found->second;
            const int32_t id = tile->Id;
            Engine.Tiles[id] = std::move(tile);
        }
        ++MapRowIndex;
        return true;
    }

    // The level texture of an image file, read once and shared by every tile showing it.
    NbTexture* Texture(const std::string& name)
    {
        // Textures are cached by file name in `Engine.TextureIds`, so a second use returns the
        // stored texture without reading the file again.
        if (const auto found = Engine.TextureIds.find(name); found != Engine.TextureIds.end())
            return Engine.FindTexture(found->second);
        auto texture = std::make_unique<NbTexture>();
        {
            // `wxLogNull` keeps wx's own logging quiet while reading, so a failure is reported
            // only through `Fail`.
            wxLogNull quiet;
            wxFileInputStream file((DataFolder / name).string());
            // On failure, the texture is freed with its `unique_ptr` and nothing is added to the
            // engine.
            if (!file.IsOk() || !ReadTgaTexture(file, *texture)) {
                Fail("the image " + name + " cannot be read");
                return nullptr;
            }
        }
        texture->Id = Engine.TakeNextId();
        texture->ParentId = texture->Id;
        texture->FileName = name;
        texture->UpdateRects();
        // The raw pointer is taken before the move, because `Engine.Textures` owns the texture
        // afterwards.
        NbTexture* kept = texture.get();
        Engine.TextureIds[name] = texture->Id;
        Engine.Textures[texture->Id] = std::move(texture);
        return kept;
    }

    bool Animated(const std::vector<std::string>& words)
    {
        int position[2];
        // The keyword, name, x, y, library and sequence make six words. Options start at word 6.
        if (words.size() < 6)
            return Fail("\"animated\" needs a name, x, y, a library and a sequence");
        if (!Numbers(words, 2, 2, position))
            return false;
        std::unique_ptr<NbEntity> made = NbNewEntityOfKind(NbEntityKindAnimate);
        auto& entity = static_cast<NbAnimateEntity&>(*made);
        entity.Id = Engine.TakeNextId();
        entity.Name = words[1];
        entity.X = position[0];
        entity.Y = position[1];
        entity.IsTile = 0;
        // Exact colours: the pictures are small, and the tests find them by colour.
        entity.TexturaCompression = 0;
        entity.LibraryFileName = NormaliseDataName(words[4]);
        References.Files.push_back(entity.LibraryFileName);
        // The sequence name is lowercased before being split. For example, "Hero Walk Left" gives
        // prefix "hero", action "walk" and direction "left".
        entity.SequenceName = AsciiLower(words[5]);
        // The three words of the name, so that changing one of them picks a sibling.
        std::istringstream parts(entity.SequenceName);
        parts >> entity.Prefix >> entity.Action >> entity.Direction;
        entity.IdleAction = entity.Action;
        bool follow = false;
        for (size_t i = 6; i < words.size(); ++i) {
            // "script" must have a following word. A "script" at the end of the line falls to the
            // error branch.
            if (words[i] == "script" && i + 1 < words.size()) {
                entity.ScriptFileName = NormaliseDataName(words[++i]);
                References.Files.push_back(entity.ScriptFileName);
            } else if (words[i] == "follow") {
                follow = true;
            } else if (words[i] == "item") {
                entity.InventoryItem = 1;
            } else if (words[i] == "colour") {
                // `Colour` reads words i+1 to i+3 and fails if fewer remain. Adding 3 here, plus
                // the loop's ++i, moves past them.
                if (!Colour(words, i + 1, entity.Red, entity.Green, entity.Blue))
                    return false;
                i += 3;
            } else {
                return Fail("\"" + words[i] + "\" is not an option of \"animated\"");
            }
        }
        const int32_t id = entity.Id;
        // A followed entity is also listed in `SelectedEntities` by raw pointer, while `Entities`
        // keeps ownership.
        if (follow)
            Engine.SelectedEntities[id] = made.get();
        Engine.Entities[id] = std::move(made);
        return true;
    }

    bool Text(const std::vector<std::string>& words)
    {
        int position[2];
        // Exactly six words, or ten when the tail is "colour" and three numbers. Any other count
        // fails.
        if (words.size() != 6 && words.size() != 10)
            return Fail("\"text\" needs a name, x, y, a font and a text, then a colour or nothing");
        if (!Numbers(words, 2, 2, position))
            return false;
        std::unique_ptr<NbEntity> made = NbNewEntityOfKind(NbEntityKindInterface);
        auto& entity = static_cast<NbInterfaceEntity&>(*made);
        entity.Id = Engine.TakeNextId();
        entity.Name = words[1];
        entity.X = position[0];
        entity.Y = position[1];
        entity.IsTile = 0;
        entity.FontFile = NormaliseDataName(words[4]);
        References.Files.push_back(entity.FontFile);
        // The text is one word, so quoting lets it hold spaces.
        entity.Text = words[5];
        if (words.size() == 10) {
            if (words[6] != "colour")
                return Fail("\"" + words[6] + "\" is not an option of \"text\"");
            if (!Colour(words, 7, entity.Red, entity.Green, entity.Blue))
                return false;
        }
        const int32_t id = entity.Id;
        Engine.Entities[id] = std::move(made);
        return true;
    }

    // These members are references, so the reader must not outlive the objects given to its
    // constructor. `BuildLevelFromDescription` uses it only within the call.
    const std::string& SourceName;
    const std::filesystem::path& DataFolder;
    NbEngine& Engine;
    NbLevelReferences& References;
    // Maps tile characters to normalised image names. "tile" statements fill it and map rows read
    // it.
    std::map<char, std::string> TileImages;
    int LineNumber = 0;
    bool InMap = false;
    int Cell = 0;
    int MapRowIndex = 0;
    std::string Error;
};

} // namespace

// `engine` and `references` are filled as lines are read, so after a failure they keep what the
// lines before the bad one added.
bool BuildLevelFromDescription(const std::string& text, const std::string& sourceName,
    const std::filesystem::path& dataFolder, NbEngine& engine, NbLevelReferences& references,
    std::string& error)
{
    DescriptionReader reader(sourceName, dataFolder, engine, references);
    return reader.Read(text, error);
}
