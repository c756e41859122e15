// The ".ani" reader and the cache of parsed animation libraries.
#include "world/anim_library.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include <wx/stream.h>

#include "core/data_names.h"
#include "core/stream_rest.h"
#include "core/termination.h"
#include "world/world_context.h"

namespace {

constexpr size_t FrameFieldCount = 10;
constexpr size_t LinesPerCheck = 4096;

bool IsBlank(char c)
{
    // The C locale's white space.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view SkipBlanks(std::string_view text)
{
    size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    return text.substr(start);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A whole number from the start of `text`: blanks and a sign first, then the digits up to
// the first other character; no digits read as 0. Values beyond 32 bits saturate. `whole`
// tells whether the text was nothing but that number.
int32_t ReadWholeNumber(std::string_view text, bool* whole = nullptr)
{
    std::string_view rest = SkipBlanks(text);
    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    constexpr int64_t Limit = int64_t { std::numeric_limits<int32_t>::max() } + 1;
    int64_t value = 0;
    size_t digits = 0;
    while (digits < rest.size() && IsDigit(rest[digits])) {
        value = std::min(Limit, value * 10 + (rest[digits] - '0'));
        ++digits;
    }
    if (whole != nullptr)
        *whole = digits > 0 && digits == rest.size();
    if (negative)
        return static_cast<int32_t>(-value);
    return static_cast<int32_t>(std::min(value, Limit - 1));
}

// A decimal number from the start of `text`: blanks, a sign, digits with an optional
// decimal point, an optional exponent; the rest is ignored and no digits read as 0. Only
// plain decimals are numbers here ("inf", "nan" and hexadecimal forms read as 0), and a
// value a float cannot hold reads as 0, so no frame ever times or moves by infinity.
float ReadDecimal(std::string_view text)
{
    std::string_view rest = SkipBlanks(text);
    bool negative = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        negative = rest[0] == '-';
        rest.remove_prefix(1);
    }
    size_t end = 0;
    size_t mantissaDigits = 0;
    while (end < rest.size() && IsDigit(rest[end])) {
        ++end;
        ++mantissaDigits;
    }
    if (end < rest.size() && rest[end] == '.') {
        ++end;
        while (end < rest.size() && IsDigit(rest[end])) {
            ++end;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return 0.0f;
    if (end < rest.size() && (rest[end] == 'e' || rest[end] == 'E')) {
        size_t exponent = end + 1;
        if (exponent < rest.size() && (rest[exponent] == '+' || rest[exponent] == '-'))
            ++exponent;
        if (exponent < rest.size() && IsDigit(rest[exponent])) {
            end = exponent;
            while (end < rest.size() && IsDigit(rest[end]))
                ++end;
        }
    }
    double value = 0.0;
    const auto [last, error] = std::from_chars(rest.data(), rest.data() + end, value);
    if (error != std::errc() || !std::isfinite(value) || std::fabs(value) > FLT_MAX)
        return 0.0f;
    return static_cast<float>(negative ? -value : value);
}

// Everything after the last "=" of a line; a line without one is its own value.
std::string_view ValueOf(std::string_view line)
{
    const void* equals = memrchr(line.data(), '=', line.size());
    if (equals == nullptr)
        return line;
    return line.substr(static_cast<size_t>(static_cast<const char*>(equals) - line.data()) + 1);
}

// The lines of the file, read where its bytes lie: each ends at LF, CR or CR LF.
class NbLineReader {
public:
    explicit NbLineReader(std::string_view text)
        : Text(text)
    {
    }

    bool AtEnd() const { return Position >= Text.size(); }

    // The value of the next line, or empty when the file has no more lines. The line is
    // found with the C library's block searches: a damaged file can hold a line of
    // hundreds of megabytes, and its reading must stay well under a second.
    std::string_view NextValue()
    {
        if (AtEnd())
            return {};
        const char* start = Text.data() + Position;
        size_t length = Text.size() - Position;
        if (const void* feed = std::memchr(start, '\n', length))
            length = static_cast<size_t>(static_cast<const char*>(feed) - start);
        if (const void* ret = std::memchr(start, '\r', length))
            length = static_cast<size_t>(static_cast<const char*>(ret) - start);
        Position += length;
        if (Position < Text.size() && Text[Position] == '\r')
            ++Position;
        if (Position < Text.size() && Text[Position] == '\n')
            ++Position;
        return ValueOf(std::string_view(start, length));
    }

private:
    std::string_view Text;
    size_t Position = 0;
};

std::string AnimPath(std::string_view value)
{
    std::string path = "anim/";
    path += value;
    return NormaliseDataName(path);
}

// The fields of a frame line's value, split at ","; missing fields are empty.
std::vector<std::string_view> FrameFields(std::string_view value)
{
    std::vector<std::string_view> fields;
    fields.reserve(FrameFieldCount);
    size_t start = 0;
    while (fields.size() < FrameFieldCount) {
        const size_t comma = value.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(value.substr(start));
            break;
        }
        fields.push_back(value.substr(start, comma - start));
        start = comma + 1;
    }
    fields.resize(FrameFieldCount);
    return fields;
}

int32_t SequenceMode(std::string_view value)
{
    // Compared whole and with case: "looped" is no keyword.
    if (value == "LOOPED")
        return NbAnimSequence::LOOPED;
    if (value == "PINGPONG")
        return NbAnimSequence::PINGPONG;
    return NbAnimSequence::SINGLE;
}

// Sets every frame's time to the end of the sequence: its own and every later duration,
// summed from the last frame back, as single floats.
void SumTimesToEnd(NbAnimSequence& sequence)
{
    float sum = 0.0f;
    for (auto frame = sequence.Frames.rbegin(); frame != sequence.Frames.rend(); ++frame) {
        sum += frame->Duration;
        frame->TimeToEnd = sum;
    }
}

} // namespace

const NbAnimSequence* NbAnimLibrary::FindSequence(const std::string& name) const
{
    const auto found = Sequences.find(name);
    return found == Sequences.end() ? nullptr : found->second.get();
}

void NbAnimLibrary::PutSequence(const std::string& name, std::unique_ptr<NbAnimSequence> sequence)
{
    Sequences[name] = std::move(sequence);
}

std::vector<std::string> NbAnimLibrary::SequenceNames() const
{
    std::vector<std::string> names;
    names.reserve(Sequences.size());
    for (const auto& [name, sequence] : Sequences)
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> ReadAnimLibrary(
    NbAnimLibrary& library, wxInputStream& stream, uint8_t compress, uint8_t reload)
{
    std::vector<std::string> problems;
    // Parsed where the data file holds its bytes: a large library is not held twice.
    std::vector<uint8_t> copy;
    const NbStreamRest rest = NbReadStreamRest(stream, copy);
    if (rest.Read == NbRestRead::Cut)
        return problems;
    NbLineReader lines(
        std::string_view(reinterpret_cast<const char*>(rest.Bytes.data()), rest.Bytes.size()));
    NbWorldContext& context = GetWorldContext();
    // A library of very many lines looks for a termination request now and then. One
    // stops the reading as the file's end would, but names no problem: the program is
    // ending.
    size_t linesSinceCheck = 0;
    bool cut = false;
    const auto cutNow = [&] {
        if (++linesSinceCheck >= LinesPerCheck) {
            linesSinceCheck = 0;
            cut = NbCheckTermination();
        }
        return cut;
    };

    bool whole = false;
    const int32_t imageCount = ReadWholeNumber(lines.NextValue(), &whole);
    if (!whole)
        problems.push_back("Ani file error: No Images defined!");
    const int32_t sequenceCount = ReadWholeNumber(lines.NextValue(), &whole);
    if (!whole)
        problems.push_back("Ani file error: No Sequences defined!");
    if (imageCount < 0 || sequenceCount < 0)
        problems.push_back("Ani file error: negative count");

    // A name longer than any data file's names nothing: it is neither copied nor kept, and
    // is named once, as the file's other damage is.
    bool overLongName = false;
    const auto fits = [&overLongName](std::string_view name) {
        if (NbFitsDataName(name))
            return true;
        overLongName = true;
        return false;
    };

    // Every count is bounded by the lines that are there: a file that ends early keeps
    // what it holds instead of making up entries from lines that do not exist.
    bool endedEarly = false;
    // An image whose name is skipped keeps its place, empty, so that frames count the
    // images after it as the file does; a frame of it shows no image.
    std::vector<std::string> imagePaths;
    for (int32_t i = 0; i < imageCount; ++i) {
        if (lines.AtEnd() || cutNow()) {
            endedEarly = true;
            break;
        }
        const std::string_view name = lines.NextValue();
        imagePaths.push_back(fits(name) ? AnimPath(name) : std::string());
    }

    bool indexOutOfRange = false;
    for (int32_t s = 0; s < sequenceCount && !endedEarly; ++s) {
        if (lines.AtEnd() || cutNow()) {
            endedEarly = true;
            break;
        }
        auto sequence = std::make_unique<NbAnimSequence>();
        // A sequence whose name is skipped cannot be asked for: its frame lines are passed
        // over, their images not loaded, and the sequence is not kept.
        const std::string_view nameValue = lines.NextValue();
        const bool kept = fits(nameValue);
        const std::string name = kept ? AsciiLower(nameValue) : std::string();
        const int32_t frameCount = ReadWholeNumber(lines.NextValue());
        if (frameCount < 0)
            problems.push_back("Ani file error: negative count");
        sequence->Mode = SequenceMode(lines.NextValue());

        for (int32_t f = 0; f < frameCount; ++f) {
            if (lines.AtEnd() || cutNow()) {
                endedEarly = true;
                break;
            }
            const std::string_view value = lines.NextValue();
            if (!kept)
                continue;
            const std::vector<std::string_view> fields = FrameFields(value);
            NbAnimFrame frame;
            const int32_t imageIndex = ReadWholeNumber(fields[0]);
            frame.Duration = ReadDecimal(fields[1]);
            frame.MoveX = ReadDecimal(fields[2]) * frame.Duration;
            frame.MoveY = ReadDecimal(fields[3]) * frame.Duration;
            // Missing scale fields read as 0, as they always have.
            frame.ScaleX = ReadDecimal(fields[4]);
            frame.ScaleY = ReadDecimal(fields[5]);
            frame.Rotation = ReadDecimal(fields[6]);
            frame.FlipX = ReadWholeNumber(fields[7]) != 0;
            frame.FlipY = ReadWholeNumber(fields[8]) != 0;
            if (imageIndex >= 0 && static_cast<size_t>(imageIndex) < imagePaths.size())
                frame.Image
                    = context.GetOrLoadImage(imagePaths[imageIndex], nullptr, reload, compress);
            else
                indexOutOfRange = true;
            const std::string_view maskName = SkipBlanks(fields[9]);
            if (!maskName.empty() && fits(maskName))
                frame.MaskImage = context.GetOrLoadImage(
                    AnimPath(maskName), nullptr, reload, compress, NbImageUse::CollisionMask);

            sequence->TotalDuration += frame.Duration;
            frame.EndTime = sequence->TotalDuration;
            sequence->Frames.push_back(frame);
        }
        SumTimesToEnd(*sequence);
        // A later sequence of the same name replaces the earlier one.
        if (kept)
            library.PutSequence(name, std::move(sequence));
    }

    // A file read while the program is ending names nothing: its faults may be no more
    // than where the reading stopped.
    if (cut || NbTerminationRequested())
        return {};
    if (overLongName)
        problems.push_back("Ani file error: a name longer than any data file's name");
    if (indexOutOfRange)
        problems.push_back("Ani file error: image index outside the image list");
    if (endedEarly)
        problems.push_back("Ani file error: the file ends before its counts");
    return problems;
}

std::shared_ptr<NbAnimLibrary> NbAnimLibraryCache::Find(const std::string& fileName) const
{
    const auto found = Libraries.find(fileName);
    return found == Libraries.end() ? nullptr : found->second;
}

void NbAnimLibraryCache::Insert(const std::string& fileName, std::shared_ptr<NbAnimLibrary> library)
{
    Libraries[fileName] = std::move(library);
}

void NbAnimLibraryCache::Clear()
{
    Libraries.clear();
}

NbAnimLibraryCache& GetAnimLibraryCache()
{
    static NbAnimLibraryCache cache;
    return cache;
}
