// The frames a program under test presented, one after the other, as the frame recorder
// (put in front of its buffer swaps with LD_PRELOAD) wrote them: the mean colour of each.
// Tests that ask what the player saw look at every frame with it, not at screenshots.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct NbFrameColour {
    int R = 0;
    int G = 0;
    int B = 0;

    int Brightness() const { return R + G + B; }
    // Nothing of the picture shows (a rounding's worth of light at most).
    bool Black() const { return R <= 1 && G <= 1 && B <= 1; }
    bool operator==(const NbFrameColour&) const = default;
};

class NbFrameRecord {
public:
    // Records into a file of its own, removed with the object.
    NbFrameRecord();
    ~NbFrameRecord();
    NbFrameRecord(const NbFrameRecord&) = delete;
    NbFrameRecord& operator=(const NbFrameRecord&) = delete;

    // What a program's environment needs to record its frames here.
    std::vector<std::pair<std::string, std::string>> Environment() const;
    // Every frame presented so far, in order.
    std::vector<NbFrameColour> Frames() const;

private:
    std::filesystem::path Folder;
};

// How the brightness went from frame to frame: "U" for each run of frames that grew
// brighter, "D" for each run that grew darker; changes of no more than `tolerance` (in the
// sum of the three channels) and frames that stay as they were count as neither. A fade-in
// followed by a fade-out is "UD"; a frame of the level flashing up between the fade-out's
// black and the next level's fade-in makes "UDUDUD" of "UDUD".
std::string NbBrightnessMoves(const std::vector<NbFrameColour>& frames, int tolerance = 3);

// The frames for a test's failure message: "R G B" each, runs of one colour counted.
std::string NbDescribeFrames(const std::vector<NbFrameColour>& frames);
