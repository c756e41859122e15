// NbRenderer: the one OpenGL 2D renderer of the program. Textures and bitmap fonts are
// records addressed by index (a negative index means none); drawing is in screen space:
// origin top-left, y down, one unit a pixel, z from -100 to 100 with larger z nearer.
// Sprites and glyphs are collected into a batch and reach GL at the next flush, which the
// renderer makes itself before anything that depends on them (a state change, a read-back,
// the swap); code outside the renderer that touches GL calls Flush first.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/gamma_ramp.h"
#include "platform/display/swap_control.h"
#include "render/scaled_screen.h"
#include "render/sprite_batch.h"

class NbImage;
struct NbQuad;
struct NbQuadPlacement;
class wxColour;
class wxGLCanvas;
class wxGLContext;
class wxImage;
class wxWindowDestroyEvent;

enum NbBlendMode : int32_t {
    NbBlendPerTexture = 0, // sprites: the record's alpha-test flag picks 1 or 2
    NbBlendAlphaTest = 1,
    NbBlendAlpha = 2,
};

// How one sprite is drawn: its rectangle with the top-left corner on (X, Y) at depth Z,
// turned by Rotation degrees (clockwise on the screen) about its centre, then scaled about
// the centre along its own turned axes, flipped inside its rectangle, and its texels
// multiplied by the colour (bytes 0 to 255) and the opacity.
struct NbSprite {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Z = 0;
    float Rotation = 0.0f;
    uint8_t Red = 255;
    uint8_t Green = 255;
    uint8_t Blue = 255;
    float Opacity = 1.0f;
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;
    bool FlipX = false;
    bool FlipY = false;
};

enum NbTextAlign : int32_t {
    NbAlignLeft = 0,
    NbAlignRight = 1, // the measured width, trailing spacing included, ends at x
    NbAlignCentre = 2,
};

// One texture record: a whole GL texture, or a sub-rectangle of another record's texture.
struct NbRenderTexture {
    int32_t TextureWidth = 0; // size of the GL texture
    int32_t TextureHeight = 0;
    int32_t Width = 0; // size of what the record draws
    int32_t Height = 0;
    int32_t X = 0; // origin of the drawn area inside the GL texture
    int32_t Y = 0;
    uint32_t GLName = 0;
    bool Valid = false; // a record that is not valid is a free slot
    bool AlphaTest = false;
    bool Shared = false; // made by CreateSubTexture from another record's texture
    float S0 = 0, S1 = 0, T0 = 0, T1 = 0; // texture coordinates of the drawn area's edges
    int32_t ByteSize = 0; // memory of the GL texture; 0 for a sub-texture
};

// One bitmap font: a grid of glyph cells on one texture.
struct NbRenderFont {
    bool Valid = false;
    int32_t TextureIndex = -1;
    int8_t FirstCharacter = 0; // character code of glyph 0
    int32_t Columns = 0;
    int32_t Rows = 0;
    bool Proportional = false;
    int32_t GlyphWidth = 0; // cell size
    int32_t GlyphHeight = 0;
    int32_t ImageWidth = 0;
    int32_t ImageHeight = 0;
    std::vector<int32_t> GlyphWidths; // drawn width of each glyph, row by row from top left
    std::vector<int32_t> GlyphOffsets; // first drawn column of each glyph inside its cell
};

class NbRenderer {
public:
    NbRenderer();
    ~NbRenderer();
    NbRenderer(const NbRenderer&) = delete;
    NbRenderer& operator=(const NbRenderer&) = delete;

    // ---- set-up, frame and display
    // Makes a GL context for the canvas (the renderer owns it; a second call for the same
    // canvas keeps it) and current, reads the display's gamma ramp, sets the GL state and
    // the viewport. Call once the canvas is shown. False when no context could be made
    // current. When the canvas is destroyed the renderer releases every record and the
    // context by itself (DetachCanvas).
    bool InitGL(wxGLCanvas* canvas, int32_t width, int32_t height);
    // Releases every record while the context still works, then destroys the context and
    // forgets the canvas. Nothing when no canvas is attached.
    void DetachCanvas();
    void CheckExtensions();
    void SetViewport(int32_t width, int32_t height);
    void SetProjectionCentre(double centreX, double centreY);
    void SetClearColour(const wxColour& colour);
    void Clear(bool withColour);
    // Shows the frame drawn; nothing once the program is asked to end (see Ending).
    void Present();
    void SetGamma(float gamma);
    // Puts the gamma ramp read at InitGL back, then releases every record.
    void Shutdown();
    // Where the gamma ramp is read and written; the platform layer's choice unless set.
    void UseGammaRamp(NbGammaRamp* ramp) { Gamma = ramp; }

    // ---- a game shown in a window of another size
    // From now on every frame is drawn offscreen at the viewport's size and, at Present,
    // scaled into the canvas's window of this size (aspect kept, black bars). False, and
    // drawn straight into the window, when GL cannot draw offscreen. Needs InitGL first.
    bool ScaleToWindow(int32_t windowWidth, int32_t windowHeight);
    // Back to drawing straight into the window.
    void StopScaling();
    bool Scaling() const { return Scaled.Active(); }

    // ---- resources
    // The smallest power of two not below n (1 for n up to 1); 0 when n is above 2^30.
    static int32_t NextPowerOfTwo(int32_t n);
    // A new GL texture (left bound) holding the pixels, which may be null.
    uint32_t UploadTexture(int32_t textureWidth, int32_t textureHeight, const uint8_t* pixels,
        bool bilinear, bool compress);
    int32_t CreateTexture(NbImage* image, bool bilinear, bool compress);
    int32_t CreateTextureFromImage(const wxImage& image, bool bilinear);
    std::unique_ptr<NbImage> CreateImage(const wxImage& image);
    int32_t CreateSubTexture(
        int32_t parent, int32_t x, int32_t y, int32_t width, int32_t height, bool alphaTest);
    void SetTextureFilter(int32_t index, bool bilinear);
    void DeleteTexture(int32_t index);
    int32_t AddFont(const wxImage& image, int32_t columns, int32_t rows, int8_t firstCharacter,
        bool proportional);
    void DeleteFont(int32_t index);
    void ReleaseAll();
    uint32_t GetTextureMemory() const;
    uint32_t GetImageMemory() const;
    // Reads the window rectangle (origin bottom left) as RGB rows from the bottom up, each
    // row padded to 4 bytes: the buffer holds height * ((width * 3 + 3) & ~3) bytes.
    void ReadPixels(uint8_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height);

    // ---- drawing
    // Sends every sprite and glyph collected so far to GL.
    void Flush();
    // Off, every drawing operation goes to GL at once, one quad after the other, as the
    // batch's reference; on by default.
    void SetBatching(bool on);
    bool Batching() const { return BatchingOn; }
    // How many runs of one state the batch has sent to GL so far, for measuring.
    int64_t BatchRunsDrawn() const { return RunsDrawn; }
    void SetBlendMode(int32_t mode);
    void SetBlendFunc(uint32_t source, uint32_t destination);
    void DrawSprite(int32_t index, const NbSprite& sprite);
    void DrawSpritePlain(int32_t index, int32_t x, int32_t y, int32_t z);
    uint32_t BeginList();
    void DrawSpriteToList(int32_t index, const NbSprite& sprite);
    void EndList();
    void CallList(uint32_t list);
    void DeleteList(uint32_t list);
    int32_t GetTextWidth(int32_t font, const std::string& text, int32_t spacing) const;
    int32_t DrawGlyph(int32_t font, int32_t x, int32_t y, int32_t z, uint8_t character,
        const wxColour& colour, float opacity);
    int32_t DrawText(int32_t font, int32_t x, int32_t y, int32_t z, const std::string& text,
        int32_t spacing, const wxColour& colour, float opacity, int32_t alignment);
    void FillScreen(const wxColour& colour, float opacity);
    void FillRect(
        int32_t x, int32_t y, int32_t width, int32_t height, const wxColour& colour, float opacity);
    void DrawLetterbox(float opacity, int32_t barHeight);
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const wxColour& colour);
    void DrawVideoFrame(const wxImage& image, const NbSprite& sprite);
    void DrawTemporaryImage(const NbImage* image, int32_t x, int32_t y, int32_t z);

    // When not 0, every sprite is drawn in this mode; the render pass and scripts set it.
    int32_t ForcedBlendMode = NbBlendPerTexture;
    // The mode last set by SetBlendMode; nothing else may write it.
    int32_t BlendMode = NbBlendPerTexture;

    // ---- what the renderer holds, for callers and tests
    wxGLCanvas* Canvas() const { return CanvasWindow; }
    int32_t ViewportWidth() const { return ViewWidth; }
    int32_t ViewportHeight() const { return ViewHeight; }
    // left, right, bottom, top
    std::array<double, 4> Projection() const
    {
        return { ProjLeft, ProjRight, ProjBottom, ProjTop };
    }
    bool HasSwapControl() const { return SwapControl.Available(); }
    bool HasArbCompression() const { return ArbCompression; }
    bool HasS3tcCompression() const { return S3tcCompression; }
    int32_t TextureCount() const { return static_cast<int32_t>(Textures.size()); }
    int32_t FontCount() const { return static_cast<int32_t>(Fonts.size()); }
    // The record at index, or null when there is none there (valid or not).
    const NbRenderTexture* Texture(int32_t index) const;
    const NbRenderFont* Font(int32_t index) const;
    const NbGammaTable& SavedGammaRamp() const { return SavedRamp; }
    const NbGammaTable& WorkingGammaRamp() const { return WorkingRamp; }

private:
    NbRenderTexture* ValidTexture(int32_t index);
    const NbRenderFont* ValidFont(int32_t index) const;
    int32_t TakeTextureSlot();
    void ReleaseGLName(uint32_t name);
    void ChooseSpriteBlendMode(bool alphaTest);
    void ChooseLineBlendMode();
    void DrawSpriteQuad(const NbRenderTexture& texture, const NbSprite& sprite, bool loadIdentity);
    // Whether a quad may wait in the batch: not while a display list records (its quads
    // belong in the list) or while blend factors of the caller's own hold.
    bool Batches() const { return BatchingOn && !ListOpen && !CustomBlendFunc; }
    void ApplyGLBlendMode(int32_t mode);
    void ApplyGLBlendFlags(bool alphaTest, bool blend);
    // Queues a quad of the given size around its origin, placed as `placement` says; st
    // holds the texture coordinates of its left, right, top and bottom edges.
    void QueueQuad(uint32_t glName, const NbQuad& quad, const NbQuadPlacement& placement,
        const float (&st)[4], const float (&rgba)[4]);
    void QueueSprite(const NbRenderTexture& texture, const NbSprite& sprite);
    void DrawUntexturedQuads(
        const int32_t* vertices, int quads, float red, float green, float blue, float opacity);
    // True once the program is asked to end: what would still be drawn is never seen, so
    // lines, filled quads and the swap are left out. A script that draws without end would
    // otherwise hold the orderly close while a software driver fills what it queued (seconds
    // a frame). The look also probes for a close of the window, which such a script would
    // otherwise see only after thousands of its turns.
    static bool Ending();
    NbGammaRamp& GammaRamp();
    void OnCanvasDestroy(wxWindowDestroyEvent& event);

    wxGLCanvas* CanvasWindow = nullptr;
    std::unique_ptr<wxGLContext> Context;
    std::vector<NbRenderTexture> Textures;
    std::vector<NbRenderFont> Fonts;
    int32_t ViewWidth = 800;
    int32_t ViewHeight = 600;
    double ProjLeft = 0, ProjRight = 800, ProjBottom = 600, ProjTop = 0;
    NbSwapControl SwapControl;
    bool ArbCompression = false;
    bool S3tcCompression = false;
    NbGammaRamp* Gamma = nullptr;
    NbScaledScreen Scaled;
    int32_t WindowWidth = 0;
    int32_t WindowHeight = 0;
    bool HaveSavedRamp = false;
    NbGammaTable SavedRamp {};
    NbGammaTable WorkingRamp {};

    NbSpriteBatch Batch;
    bool BatchingOn = true;
    int64_t RunsDrawn = 0;
    bool ListOpen = false;
    bool CustomBlendFunc = false; // SetBlendFunc's factors hold until a mode change resets them
    // What GL has enabled, which SetBlendMode keeps in step with BlendMode.
    bool GLAlphaTest = false;
    bool GLBlend = false;
    double ViewLeft = 0, ViewTop = 0; // the projection's top-left corner
};

// The program's renderer.
NbRenderer& GetRenderer();
