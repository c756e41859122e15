// The fixed-properties panel with a real renderer: a filtered entity whose image is read
// again on OK keeps its filtering, since the filter is set on the new renderer texture.
#include <GL/gl.h>

#include "editor/panels/entity_fix_properties_dlg.h"
#include "tests/editor/entity_edit_fixture.h"
#include "tests/render/gl_suite.h"

namespace {
class FixedPanelFilter : public NbGLSuite<64, 48, EntityEditTest> {
protected:
    void SetUp() override
    {
        NbGLSuite::SetUp();
        Engine.RendererOverride = &Renderer;
    }
    void TearDown() override
    {
        // The level's textures go while the renderer that made them is still there.
        Engine.ClearLevel();
        Engine.RendererOverride = nullptr;
    }

    GLint MinFilter(int32_t handle)
    {
        const NbRenderTexture* texture = Renderer.Texture(handle);
        if (texture == nullptr)
            return 0;
        GLint min = 0;
        glBindTexture(GL_TEXTURE_2D, texture->GLName);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
        return min;
    }
};

TEST_F(FixedPanelFilter, AReloadedImageKeepsTheEntitysFiltering)
{
    struct Case {
        const char* Texture; // typed into the Texture row
        const char* Filter; // typed into the BilinearFilter row; null: untouched
    };
    const Case cases[] = {
        { "Images/Rock.tga", nullptr }, // the same image read again
        { "images/big.tga", nullptr }, // another image
        { "images/big.tga", "1" }, // filtering switched on with it
    };
    int32_t id = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Texture);
        NbEntity& e = AddEntity(++id, NbEntityKindEntity, "rock");
        e.BilinearFilter = c.Filter == nullptr ? 1 : 0;
        if (e.BilinearFilter != 0)
            Renderer.SetTextureFilter(e.GetTextureHandle(), true);
        auto* panel = new NbEntityFixPropertiesDlg(
            Frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
        panel->FillFromEntity(&e);
        SetValue(panel->Grid, NbEntityFixPropertiesDlg::RowTexture, c.Texture);
        if (c.Filter != nullptr)
            SetValue(panel->Grid, NbEntityFixPropertiesDlg::RowBilinearFilter, c.Filter);
        panel->ApplyToEntity();
        ASSERT_GE(e.GetTextureHandle(), 0);
        EXPECT_EQ(MinFilter(e.GetTextureHandle()), GL_LINEAR);
        panel->Destroy();
    }
}
} // namespace
