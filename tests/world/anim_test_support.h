// What the animation tests share: a level in memory with data files in a temporary folder,
// the cache emptied around every test, and ".ani" texts built from sequences.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "tests/support/test_support.h"
#include "world/anim_library.h"
#include "world/animate_entity.h"
#include "world/world_context.h"

struct AnimSequenceText {
    std::string Name;
    std::string Mode;
    std::vector<std::string> Frames;
};

// An ".ani" text in the usual labelled form.
inline std::string AniText(
    const std::vector<std::string>& images, const std::vector<AnimSequenceText>& sequences)
{
    std::string text = "Images=" + std::to_string(images.size()) + "\n";
    text += "Sequences=" + std::to_string(sequences.size()) + "\n";
    for (size_t i = 0; i < images.size(); ++i)
        text += "Image" + std::to_string(i) + "=" + images[i] + "\n";
    for (const AnimSequenceText& sequence : sequences) {
        text += "Name=" + sequence.Name + "\n";
        text += "Frames=" + std::to_string(sequence.Frames.size()) + "\n";
        text += "Mode=" + sequence.Mode + "\n";
        for (const std::string& frame : sequence.Frames)
            text += "Frame=" + frame + "\n";
    }
    return text;
}

inline std::vector<std::string> ParseAni(NbAnimLibrary& library, const std::string& text)
{
    wxMemoryInputStream in(text.data(), text.size());
    return ReadAnimLibrary(library, in, 0, 0);
}

struct AnimFixture : ::testing::Test {
    NbTestAppCore App;
    NbTempDir Data;
    NbScopedWorkingDirectory InData { Data.Path() };
    NbBasicWorldContext Context;

    AnimFixture() { GetAnimLibraryCache().Clear(); }
    ~AnimFixture() override { GetAnimLibraryCache().Clear(); }

    // The registry's texture for a path, registered (without pixels) when new.
    NbTexture* Image(const std::string& path)
    {
        return Context.GetOrLoadImage(path, nullptr, false, false);
    }

    // Attaches a library parsed from `text` under `fileName`, without data files.
    void Attach(
        NbAnimateEntity& entity, const std::string& text, const std::string& fileName = "test.ani")
    {
        wxMemoryInputStream in(text.data(), text.size());
        entity.AttachAnimLibrary(&in, fileName, false);
    }
};
