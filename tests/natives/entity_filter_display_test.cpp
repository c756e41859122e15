// SetFilter on a real renderer: the filtering belongs to the renderer texture of the image,
// which every entity using that image shares, while only the entity named keeps the flag.
#include <GL/gl.h>

#include "engine/engine.h"
#include "tests/natives/natives_fixture.h"
#include "tests/render/gl_suite.h"
#include "world/entity.h"
#include "world/texture.h"

namespace {

class EntityFilterDisplayTest : public NbGLSuite<32, 32, NativesTest> {
protected:
    // The minification filter of a renderer texture, as GL holds it.
    GLint Filter(int32_t index)
    {
        const NbRenderTexture* texture = Renderer.Texture(index);
        if (!texture)
            return 0;
        GLint filter = 0;
        glBindTexture(GL_TEXTURE_2D, texture->GLName);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        return filter;
    }
};

TEST_F(EntityFilterDisplayTest, TheSharedImageFiltersForEveryUserWhileOneEntityHoldsTheFlag)
{
    NbEngine engine;
    engine.RendererOverride = &Renderer;
    NbTexture image;
    image.Handle = Renderer.CreateTextureFromImage(wxImage(4, 4), false);
    ASSERT_GE(image.Handle, 0);
    NbEntity first, second;
    first.Image = second.Image = &image;
    auto script = Load("entitynatives");
    ASSERT_EQ(Filter(image.Handle), GL_NEAREST);

    EXPECT_EQ(Call(*script, "doSetFilter", first.GetHandle(), 1), 0);
    EXPECT_EQ(Filter(image.Handle), GL_LINEAR);
    EXPECT_EQ(first.BilinearFilter, 1);
    EXPECT_EQ(second.BilinearFilter, 0);

    // Applied also when the entity's flag does not change.
    EXPECT_EQ(Call(*script, "doSetFilter", second.GetHandle(), 0), 0);
    EXPECT_EQ(Filter(image.Handle), GL_NEAREST);
    EXPECT_EQ(first.BilinearFilter, 1);

    // Without an image only the flag changes.
    NbEntity bare;
    EXPECT_EQ(Call(*script, "doSetFilter", bare.GetHandle(), 1), 0);
    EXPECT_EQ(bare.BilinearFilter, 1);
    EXPECT_EQ(Filter(image.Handle), GL_NEAREST);
    first.Image = second.Image = nullptr;
}

} // namespace
