// What the engine tests share: a game (with its engine) in a temporary working folder with
// an application core that records its messages, and small builders of level content.
#pragma once

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>

#include <sys/resource.h>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "engine/engine.h"
#include "engine/entity_factory.h"
#include "engine/game.h"
#include "render/renderer.h"
#include "tests/support/test_support.h"
#include "tests/world/record_bytes.h"
#include "world/entity.h"
#include "world/texture.h"

// Lowers the largest file this process may write for a scope (root is not stopped by
// permissions, but is by this), so that a write runs out of room part way.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &Saved);
        PreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = Saved;
        lower.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &Saved);
        std::signal(SIGXFSZ, PreviousHandler);
    }

private:
    rlimit Saved {};
    void (*PreviousHandler)(int);
};

class EngineTest : public ::testing::Test {
protected:
    NbTestAppCore Core;
    NbTempDir Dir;
    NbScopedWorkingDirectory InDir { Dir.Path() };
    NbGame Game;
    NbEngine& Engine = Game.Engine;

    // A texture of the level whose pixel i holds (i, 2i, 3i, alpha).
    NbTexture& AddTexture(int32_t id, const std::string& fileName, int32_t width = 3,
        int32_t height = 2, uint8_t alpha = 255)
    {
        auto texture = std::make_unique<NbTexture>();
        texture->Id = id;
        texture->ParentId = id;
        texture->FileName = fileName;
        texture->Width = width;
        texture->Height = height;
        texture->TextureWidth = NbRenderer::NextPowerOfTwo(width);
        texture->TextureHeight = NbRenderer::NextPowerOfTwo(height);
        texture->AllocatePixels();
        const size_t pixels = texture->PixelBytes() / 4;
        for (size_t i = 0; i < pixels; ++i) {
            texture->Pixels[i * 4] = static_cast<uint8_t>(i);
            texture->Pixels[i * 4 + 1] = static_cast<uint8_t>(2 * i);
            texture->Pixels[i * 4 + 2] = static_cast<uint8_t>(3 * i);
            texture->Pixels[i * 4 + 3] = alpha;
        }
        texture->UpdateRects();
        NbTexture& added = *texture;
        Engine.Textures[id] = std::move(texture);
        Engine.TextureIds[fileName] = id;
        return added;
    }

    // An entity of the level, of the class its kind stands for, filed in one of its
    // sections.
    NbEntity& AddEntity(NbEntityMap& section, int32_t id, uint8_t kind = NbEntityKindEntity)
    {
        std::unique_ptr<NbEntity> entity = NbNewEntityOfKind(kind);
        entity->Id = id;
        entity->Kind = kind;
        entity->IsTile = &section == &Engine.Tiles ? 1 : 0;
        NbEntity& added = *entity;
        section[id] = std::move(entity);
        return added;
    }

    // The uncompressed bytes of the level as the engine writes it.
    static std::string Saved(NbEngine& engine)
    {
        wxMemoryOutputStream out;
        EXPECT_TRUE(engine.SaveLevel(out));
        std::string bytes(out.GetSize(), '\0');
        out.CopyTo(bytes.data(), bytes.size());
        return bytes;
    }

    static bool Load(NbEngine& engine, const std::string& bytes)
    {
        wxMemoryInputStream in(bytes.data(), bytes.size());
        return engine.LoadLevel(in);
    }

    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> texts;
        for (const NbRecordedMessage& message : Core.Messages)
            texts.push_back(message.Text);
        return texts;
    }
};
