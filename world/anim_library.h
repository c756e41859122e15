// Animation libraries: the ".ani" text format, the parsed library of named sequences of
// timed frames, and the one process-wide cache that shares a parsed library between every
// entity naming the same file until the level is cleared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class NbTexture;
class wxInputStream;

// One frame of a sequence. Animated entities keep a copy of the frame they show.
struct NbAnimFrame {
    // Borrowed from the level's image registry.
    NbTexture* Image = nullptr;
    NbTexture* MaskImage = nullptr;
    float Duration = 0.0f; // seconds
    float EndTime = 0.0f; // this frame's and every earlier frame's durations
    float TimeToEnd = 0.0f; // this frame's and every later frame's durations
    float MoveX = 0.0f; // pixels spread over the frame: speed times duration
    float MoveY = 0.0f;
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;
    float Rotation = 0.0f;
    bool FlipX = false;
    bool FlipY = false;
};

class NbAnimSequence {
public:
    enum Mode : int32_t {
        SINGLE = 0, // play once, stay on the last frame
        LOOPED = 1, // start again at the first frame
        PINGPONG = 2, // forwards, then backwards, and so on
    };

    float TotalDuration = 0.0f;
    int32_t Mode = SINGLE;
    std::vector<NbAnimFrame> Frames;
};

// A parsed ".ani" file: sequences by lower-case name ("prefix action direction").
class NbAnimLibrary {
public:
    NbAnimLibrary() = default;
    NbAnimLibrary(const NbAnimLibrary&) = delete;
    NbAnimLibrary& operator=(const NbAnimLibrary&) = delete;

    // The sequence stored under exactly that (lower-case) name, or null.
    const NbAnimSequence* FindSequence(const std::string& name) const;
    // Stores a sequence under a name, replacing one stored there before.
    void PutSequence(const std::string& name, std::unique_ptr<NbAnimSequence> sequence);
    size_t SequenceCount() const { return Sequences.size(); }
    // Every sequence name, sorted (the editing windows list them).
    std::vector<std::string> SequenceNames() const;

private:
    std::unordered_map<std::string, std::unique_ptr<NbAnimSequence>> Sequences;
};

// Parses an ".ani" stream into `library` (normally empty). Frame images come from the
// world context's image registry, which is asked to compress them when `compress` is set
// and to read them again when `reload` is. Counts are bounded by the lines the stream holds
// and indices by the image list, so a damaged file reads quickly into what it does hold.
// Returns the problems met, each as a text ("Ani file error: ..."); empty for a clean file.
// Reading goes on after every problem, as it always has: nothing here is fatal. A
// termination request stops it early: the library holds what was read, and no problem is
// returned (the program is ending).
std::vector<std::string> ReadAnimLibrary(
    NbAnimLibrary& library, wxInputStream& stream, uint8_t compress, uint8_t reload);

// The one cache of parsed libraries, keyed by file name exactly as the caller passes it
// (no folding: callers that take names from scripts normalise them first). The engine
// empties it whenever it clears a level, so the next entity that names a file reads it
// again. Entities share a library with the cache; a library an entity still holds when
// the cache lets go of it lives until that entity lets go too.
class NbAnimLibraryCache {
public:
    NbAnimLibraryCache() = default;
    NbAnimLibraryCache(const NbAnimLibraryCache&) = delete;
    NbAnimLibraryCache& operator=(const NbAnimLibraryCache&) = delete;

    std::shared_ptr<NbAnimLibrary> Find(const std::string& fileName) const;
    void Insert(const std::string& fileName, std::shared_ptr<NbAnimLibrary> library);
    void Clear();
    size_t Size() const { return Libraries.size(); }

private:
    std::unordered_map<std::string, std::shared_ptr<NbAnimLibrary>> Libraries;
};

NbAnimLibraryCache& GetAnimLibraryCache();
