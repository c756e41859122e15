// Reading what the frame recorder wrote.
#include "tests/support/frame_record.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

NbFrameRecord::NbFrameRecord()
{
    char pattern[] = "/tmp/nbframes-XXXXXX";
    if (mkdtemp(pattern))
        Folder = pattern;
}

NbFrameRecord::~NbFrameRecord()
{
    std::error_code ignored;
    if (!Folder.empty())
        std::filesystem::remove_all(Folder, ignored);
}

std::vector<std::pair<std::string, std::string>> NbFrameRecord::Environment() const
{
    return { { "LD_PRELOAD", NB_FRAME_RECORDER },
        { "NB_FRAME_RECORD", (Folder / "frames.txt").string() } };
}

std::vector<NbFrameColour> NbFrameRecord::Frames() const
{
    std::vector<NbFrameColour> frames;
    std::ifstream in(Folder / "frames.txt");
    // A line is written whole with one write; a last line without its end is still being
    // written and is left for the next look.
    std::string line;
    while (std::getline(in, line) && !in.eof()) {
        std::istringstream fields(line);
        NbFrameColour frame;
        if (fields >> frame.R >> frame.G >> frame.B)
            frames.push_back(frame);
    }
    return frames;
}

std::string NbBrightnessMoves(const std::vector<NbFrameColour>& frames, int tolerance)
{
    std::string moves;
    if (frames.empty())
        return moves;
    // Compared with the last frame where the brightness last turned or settled, so that a
    // slow fade of small steps still counts.
    int from = frames.front().Brightness();
    for (const NbFrameColour& frame : frames) {
        const int now = frame.Brightness();
        const char move = now > from + tolerance ? 'U' : now < from - tolerance ? 'D' : 0;
        if (move == 0) {
            if (!moves.empty() && (moves.back() == 'U' ? now > from : now < from))
                from = now;
            continue;
        }
        if (moves.empty() || moves.back() != move)
            moves += move;
        from = now;
    }
    return moves;
}

std::string NbDescribeFrames(const std::vector<NbFrameColour>& frames)
{
    std::ostringstream text;
    for (size_t i = 0; i < frames.size();) {
        size_t same = i + 1;
        while (same < frames.size() && frames[same] == frames[i])
            ++same;
        text << (i == 0 ? "" : " ") << "(" << frames[i].R << "," << frames[i].G << ","
             << frames[i].B << ")";
        if (same - i > 1)
            text << "x" << same - i;
        i = same;
    }
    return text.str();
}
