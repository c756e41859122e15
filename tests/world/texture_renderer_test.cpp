// Textures and their renderer textures, with a real GL context (display test).
#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <wx/glcanvas.h>

#include "render/gl_check.h"
#include "render/renderer.h"
#include "tests/render/gl_suite.h"
#include "tests/world/record_bytes.h"
#include "world/entity.h"
#include "world/texture.h"
#include "world/world_context.h"

namespace {

// Size of the suite's GL window; the mask test sizes its read-back buffer from these two values.
constexpr int WindowWidth = 32;
constexpr int WindowHeight = 32;

// A version 10 record of an opaque image of the given sizes.
std::string Record(int32_t textureWidth, int32_t textureHeight, int32_t width, int32_t height,
    int32_t parentId, int32_t parentX = 0, int32_t parentY = 0, uint8_t mask = 0,
    const std::string& name = "t.tga")
{
    // The buffer covers the whole padded texture, so 4 x 2 gives 32 bytes, and that length is
    // written as the count in front of the pixels.
    std::string pixels(static_cast<size_t>(textureWidth) * textureHeight * 4, '\xFF');
    // The order is texture sizes, image sizes, pixel count, pixels, name, parent id and offset,
    // then the optimised, mask, compressed and alpha-test bytes, with only alpha test set.
    return RecordBytes()
        .I32(textureWidth)
        .I32(textureHeight)
        .I32(width)
        .I32(height)
        .U32(static_cast<uint32_t>(pixels.size()))
        .Raw(pixels)
        .Str(name)
        .I32(parentId)
        .I32(parentX)
        .I32(parentY)
        .Byte(0)
        .Byte(mask)
        .Byte(0)
        .Byte(1)
        .Bytes;
}

class TextureRenderer : public NbGLSuite<WindowWidth, WindowHeight> {
protected:
    void SetUp() override
    {
        // A fatal failure while the suite sets up GL ends this SetUp, and gtest then skips the
        // test body.
        ASSERT_NO_FATAL_FAILURE(NbGLSuite::SetUp());
        // With the context pointing at the suite's renderer, the textures loaded below get handles
        // in Renderer, which the tests then look up.
        Context.RendererInUse = &Renderer;
    }

    // Reads a texture record into a new texture with the given id.
    std::unique_ptr<NbTexture> Load(int32_t id, const std::string& bytes)
    {
        // The id is set before reading because loading compares it with the record's parent id. A
        // parent id equal to the texture's own id gives a texture of its own.
        auto texture = std::make_unique<NbTexture>();
        texture->Id = id;
        // EXPECT rather than ASSERT, so a failed read still returns the texture and the caller
        // goes on to check its fields.
        EXPECT_TRUE(LoadBytes(*texture, bytes));
        return texture;
    }

    NbBasicWorldContext Context;
};

} // namespace

TEST_F(TextureRenderer, ARecordGetsATextureOfItsOwnReleasedWithIt)
{
    // Parent id 5 is the texture's own id, so nothing is borrowed: a 3 x 2 image in a 4 x 2
    // buffer.
    auto texture = Load(5, Record(4, 2, 3, 2, 5));
    const int32_t handle = texture->Handle;
    ASSERT_GE(handle, 0);
    EXPECT_EQ(texture->TextureIndex, handle);
    const NbRenderTexture* record = Renderer.Texture(handle);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->Shared);
    EXPECT_EQ(record->Width, 3);
    EXPECT_EQ(record->TextureWidth, 4);
    EXPECT_FALSE(texture->Pixels) << "outside the editor the pixels go once the texture exists";

    // Destroying the texture releases its renderer record. The slot can still be looked up but is
    // marked invalid.
    texture.reset();
    EXPECT_FALSE(Renderer.Texture(handle)->Valid);
}

TEST_F(TextureRenderer, AParentLoadedEarlierLendsItsTexture)
{
    auto parent = Load(1, Record(16, 16, 16, 16, 1));
    // Filing the parent in the context's texture table lets later records with parent id 1 find
    // it.
    Context.Textures[1] = parent.get();

    // A 3 x 2 child at offset (8, 4) inside the parent's 16 x 16 texture.
    auto child = Load(2, Record(4, 4, 3, 2, 1, 8, 4));
    const NbRenderTexture* record = Renderer.Texture(child->Handle);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->Shared);
    EXPECT_EQ(record->GLName, Renderer.Texture(parent->Handle)->GLName);
    EXPECT_EQ(record->X, 8);
    EXPECT_EQ(record->Y, 4);
    EXPECT_EQ(record->Width, 3);
    EXPECT_EQ(record->Height, 2);
    // 8 / 16 = 0.5: the x offset divided by the parent's texture width, not the child's width of
    // 4.
    EXPECT_FLOAT_EQ(record->S0, 0.5f) << "coordinates from the parent's texture size";
    EXPECT_EQ(child->TextureIndex, child->Handle);
    EXPECT_FALSE(child->Pixels);

    // A parent the level has not filed yet, or the texture's own id even when the level
    // holds an older texture under it, gives a texture of its own.
    auto later = Load(3, Record(4, 4, 3, 2, 9, 8, 4));
    EXPECT_FALSE(Renderer.Texture(later->Handle)->Shared);
    auto self = Load(1, Record(4, 4, 3, 2, 1, 8, 4));
    EXPECT_FALSE(Renderer.Texture(self->Handle)->Shared);

    // A parent without a renderer texture leaves the child without one.
    NbTexture bare;
    bare.Id = 7;
    Context.Textures[7] = &bare;
    auto orphan = Load(8, Record(4, 4, 3, 2, 7, 1, 1));
    // A handle of -1 means no renderer texture.
    EXPECT_EQ(orphan->Handle, -1);
}

TEST_F(TextureRenderer, AVersion5RecordAlwaysGetsATextureOfItsOwn)
{
    auto parent = Load(1, Record(16, 16, 16, 16, 1));
    Context.Textures[1] = parent.get();
    // Version 5 records have no parent fields, so the version is set before loading.
    Context.Version = 5;
    std::string pixels(16, '\xFF');
    // Version 5 layout: sizes, then 2 x 2 x 4 = 16 pixel bytes with no count in front, a plane
    // size of zero, and the name.
    auto old
        = Load(1, RecordBytes().I32(2).I32(2).I32(2).I32(2).Raw(pixels).U32(0).Str("o.tga").Bytes);
    ASSERT_GE(old->Handle, 0);
    EXPECT_FALSE(Renderer.Texture(old->Handle)->Shared);
    // Before version 6 the parent id is the texture's own id, 1, which counts as no parent, so the
    // texture filed under 1 is not borrowed.
    EXPECT_EQ(old->ParentId, 1);
}

TEST_F(TextureRenderer, AMaskIsShownOpaqueOnlyInTheEditor)
{
    // Mask byte 1 and a name ending in _mask. Outside the editor such a texture gets no renderer
    // handle.
    auto played = Load(1, Record(2, 2, 2, 2, 1, 0, 0, 1, "m_mask.tga"));
    EXPECT_EQ(played->Handle, -1);
    EXPECT_TRUE(played->Pixels) << "a mask keeps its pixels for collisions";
    EXPECT_EQ(played->Upload(), -1);

    Context.EditorModeOn = true;
    NbTexture mask;
    // Green 100 is below full and alpha 0 is transparent. In the editor the renderer copy is drawn
    // opaque while the texture keeps these values.
    const std::vector<uint8_t> red { 200 }, green { 100 }, blue { 50 }, alpha { 0 };
    const int32_t handle = mask.SetFromChannels(1, 1, red, green, blue, alpha);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(mask.Handle, handle);
    EXPECT_EQ(mask.Pixels[1], 100) << "the texture's own pixels are unchanged";
    EXPECT_EQ(mask.Pixels[3], 0);

    Renderer.Clear(true);
    Renderer.DrawSpritePlain(handle, 0, 0, 0);
    // Rows of RGB bytes padded to a multiple of four: (32 * 3 + 3) & ~3 = 96, which is already
    // aligned.
    std::vector<uint8_t> bytes(static_cast<size_t>(WindowHeight) * ((WindowWidth * 3 + 3) & ~3));
    Renderer.ReadPixels(bytes.data(), 0, 0, WindowWidth, WindowHeight);
    // The test treats the last row of the buffer as the window's top row, following GL's bottom-up
    // row order.
    const uint8_t* topLeft
        = bytes.data() + static_cast<size_t>(WindowHeight - 1) * ((WindowWidth * 3 + 3) & ~3);
    EXPECT_EQ(topLeft[0], 200);
    EXPECT_EQ(topLeft[1], 0) << "green shows only where it is full";
    EXPECT_EQ(topLeft[2], 50);
}

TEST_F(TextureRenderer, SetFromRgbAlphaCutsFromTheParentWhenBothOffsetsAreSet)
{
    auto parent = Load(1, Record(16, 16, 16, 16, 1));
    const std::vector<uint8_t> rgb(4 * 3, 9), alpha(4, 255);
    NbTexture cut;
    cut.ParentX = 4;
    cut.ParentY = 8;
    // ParentX and ParentY are both non-zero, so the cut shares the parent's texture at offset (4,
    // 8).
    cut.SetFromRgbAlpha(2, 2, parent->Handle, rgb, alpha);
    ASSERT_GE(cut.Handle, 0);
    EXPECT_EQ(cut.TextureIndex, cut.Handle);
    EXPECT_TRUE(Renderer.Texture(cut.Handle)->Shared);
    EXPECT_EQ(Renderer.Texture(cut.Handle)->Y, 8);

    NbTexture own;
    own.ParentX = 4;
    // ParentY stays zero, so this texture gets a record of its own even though ParentX is set.
    own.SetFromRgbAlpha(2, 2, parent->Handle, rgb, alpha);
    ASSERT_GE(own.Handle, 0);
    EXPECT_FALSE(Renderer.Texture(own.Handle)->Shared);
}

TEST_F(TextureRenderer, ATextureMadeFromAnImageLeavesTheImagesTextureAlone)
{
    auto source = Load(1, Record(2, 2, 2, 2, 1));
    const int32_t handle = source->Handle;
    {
        // The copy built from the image part reports the source's handle, but destroying it must
        // not release that record.
        NbTexture copy(static_cast<const NbImage&>(*source));
        EXPECT_EQ(copy.Handle, handle);
    }
    EXPECT_TRUE(Renderer.Texture(handle)->Valid);
}

TEST_F(TextureRenderer, CopyingABilinearEntitySetsItsTextureFilter)
{
    auto image = Load(1, Record(2, 2, 2, 2, 1));
    NbEntity source;
    source.Image = image.get();
    source.Layer = 2;
    source.BilinearFilter = 1;
    NbEntity copy;
    // Copying an entity whose BilinearFilter is 1 sets linear magnification on its image's
    // renderer texture, which is read back from GL below.
    copy.CopyFrom(source);
    GLint filter = 0;
    glBindTexture(GL_TEXTURE_2D, Renderer.Texture(image->Handle)->GLName);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
}
