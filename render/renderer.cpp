// NbRenderer set-up, frame, gamma and resources: texture and font records by index.
#include "render/renderer.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string_view>

#include <wx/app.h>
#include <wx/colour.h>
#include <wx/glcanvas.h>
#include <wx/image.h>

#include "core/image.h"
#include "core/termination.h"
#include "render/gl_check.h"
#include "render/render_buffer.h"

namespace {

NbGLErrorReporter ErrorReporter = [](GLenum error, const char* call, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: GL error 0x%04x after %s\n", file, line, error, call);
};

// A whole-word search: one extension name is often the start of another.
bool HasExtension(std::string_view list, std::string_view name)
{
    for (size_t at = list.find(name); at != std::string_view::npos; at = list.find(name, at + 1)) {
        const bool starts = at == 0 || list[at - 1] == ' ';
        const size_t end = at + name.size();
        if (starts && (end == list.size() || list[end] == ' '))
            return true;
    }
    return false;
}

GLint FilterFor(bool bilinear)
{
    return bilinear ? GL_LINEAR : GL_NEAREST;
}

} // namespace

NbGLErrorReporter NbSetGLErrorReporter(NbGLErrorReporter reporter)
{
    NbGLErrorReporter previous = ErrorReporter;
    ErrorReporter = reporter;
    return previous;
}

void NbCheckGLErrors(const char* call, const char* file, int line)
{
    // GL keeps one flag per kind of error; read until they are all clear.
    for (int i = 0; i < 8; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            return;
        if (ErrorReporter)
            ErrorReporter(error, call, file, line);
    }
}

NbRenderer& GetRenderer()
{
    static NbRenderer renderer;
    return renderer;
}

// Before a GL context exists there is no extension to find, so the flags start clear
// without asking GL.
NbRenderer::NbRenderer() = default;

NbRenderer::~NbRenderer()
{
    // At process end the toolkit and its X connection are gone and the canvas with them:
    // the context then ends with the process instead of being destroyed through them.
    if (Context && wxTheApp)
        DetachCanvas();
    else
        (void)Context.release();
}

// ---------------------------------------------------------------- set-up and frame

bool NbRenderer::InitGL(wxGLCanvas* canvas, int32_t width, int32_t height)
{
    if (!canvas)
        return false;
    if (canvas != CanvasWindow || !Context) {
        // What was drawn in the old context belongs to its canvas.
        if (Context)
            Flush();
        Batch.Clear();
        // A new context shares its textures with the one it replaces, so records survive
        // a move to another canvas.
        auto context = std::make_unique<wxGLContext>(canvas, Context.get());
        if (!context->IsOK())
            return false;
        if (CanvasWindow)
            CanvasWindow->Unbind(wxEVT_DESTROY, &NbRenderer::OnCanvasDestroy, this);
        Context = std::move(context);
        // An offscreen picture belongs to the context it was made in.
        Scaled.Forget();
        CanvasWindow = canvas;
        CanvasWindow->Bind(wxEVT_DESTROY, &NbRenderer::OnCanvasDestroy, this);
        // A fresh context has GL's default state.
        BlendMode = NbBlendPerTexture;
        GLAlphaTest = GLBlend = false;
        ListOpen = CustomBlendFunc = false;
    }

    // The ramp saved is the display's own: later calls would read back our own changes.
    if (!HaveSavedRamp)
        HaveSavedRamp = GammaRamp().Read(SavedRamp);
    if (!GammaRamp().Read(WorkingRamp))
        WorkingRamp = NbLinearGammaTable();

    if (!CanvasWindow->SetCurrent(*Context))
        return false;
    NB_GL(glClearColor(0, 0, 0, 0));
    NB_GL(glEnable(GL_TEXTURE_2D));
    NB_GL(glShadeModel(GL_FLAT));
    NB_GL(glClearDepth(1.0));
    NB_GL(glEnable(GL_DEPTH_TEST));
    NB_GL(glDepthFunc(GL_LEQUAL));
    NB_GL(glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST));
    CheckExtensions();
    if (ArbCompression || S3tcCompression)
        NB_GL(glHint(GL_TEXTURE_COMPRESSION_HINT_ARB, GL_FASTEST));
    SetBlendMode(NbBlendAlpha);
    SetViewport(width, height);
    return true;
}

void NbRenderer::DetachCanvas()
{
    if (!CanvasWindow)
        return;
    // The textures go with our context: delete them in it, or with it when it cannot be
    // made current any more. A canvas whose window is gone (destroyed by another client)
    // has no window to make it current on, and the toolkit asserts when asked to.
    if (!Context || CanvasWindow->GetXWindow() == 0 || !CanvasWindow->SetCurrent(*Context))
        Context.reset();
    if (Context)
        Scaled.Release();
    Scaled.Forget();
    ReleaseAll();
    Batch.Clear();
    CanvasWindow->Unbind(wxEVT_DESTROY, &NbRenderer::OnCanvasDestroy, this);
    Context.reset();
    CanvasWindow = nullptr;
    SwapControl = NbSwapControl();
    ArbCompression = S3tcCompression = false;
}

void NbRenderer::OnCanvasDestroy(wxWindowDestroyEvent& event)
{
    // Destroy events of the canvas's children travel up to it too.
    if (event.GetEventObject() == CanvasWindow)
        DetachCanvas();
    event.Skip();
}

void NbRenderer::CheckExtensions()
{
    ArbCompression = S3tcCompression = false;
    const GLubyte* text = glGetString(GL_EXTENSIONS);
    const std::string_view extensions = text ? reinterpret_cast<const char*>(text) : "";
    // The swap interval is a window-system extension: GLX lists it, not GL.
    SwapControl.Find();
    ArbCompression = HasExtension(extensions, "GL_ARB_texture_compression");
    S3tcCompression = HasExtension(extensions, "GL_EXT_texture_compression_s3tc");
}

void NbRenderer::SetViewport(int32_t width, int32_t height)
{
    Flush();
    ViewLeft = ViewTop = 0;
    ViewWidth = width;
    ViewHeight = height;
    NB_GL(glViewport(0, 0, width, height));
    NB_GL(glMatrixMode(GL_PROJECTION));
    NB_GL(glLoadIdentity());
    NB_GL(glOrtho(0, width, height, 0, -100, 100));
    NB_GL(glMatrixMode(GL_MODELVIEW));
    // The offscreen picture follows the viewport's size.
    if (Scaled.Active() && (Scaled.Width() != width || Scaled.Height() != height))
        Scaled.Make(width, height);
}

bool NbRenderer::ScaleToWindow(int32_t windowWidth, int32_t windowHeight)
{
    if (!Context || !CanvasWindow)
        return false;
    WindowWidth = windowWidth;
    WindowHeight = windowHeight;
    if (Scaled.Active() && Scaled.Width() == ViewWidth && Scaled.Height() == ViewHeight)
        return true;
    return Scaled.Make(ViewWidth, ViewHeight);
}

void NbRenderer::StopScaling()
{
    if (Context && CanvasWindow)
        Scaled.Release();
}

void NbRenderer::SetProjectionCentre(double centreX, double centreY)
{
    ProjLeft = centreX - ViewWidth / 2;
    ProjRight = ProjLeft + ViewWidth;
    ProjTop = centreY - ViewHeight / 2;
    ProjBottom = ProjTop + ViewHeight;
    Flush();
    ViewLeft = ProjLeft;
    ViewTop = ProjTop;
    NB_GL(glMatrixMode(GL_PROJECTION));
    NB_GL(glLoadIdentity());
    NB_GL(glOrtho(ProjLeft, ProjRight, ProjBottom, ProjTop, -100, 100));
    NB_GL(glMatrixMode(GL_MODELVIEW));
}

void NbRenderer::SetClearColour(const wxColour& colour)
{
    NB_GL(glClearColor(colour.Red() / 255.0f, colour.Green() / 255.0f, colour.Blue() / 255.0f, 0));
}

void NbRenderer::Clear(bool withColour)
{
    Flush();
    NB_GL(glClear(withColour ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT));
}

void NbRenderer::Present()
{
    if (!CanvasWindow || Ending())
        return;
    Flush();
    if (Scaled.Active())
        Scaled.ShowIn(WindowWidth, WindowHeight);
    SwapControl.SetInterval(1);
    CanvasWindow->SwapBuffers();
    Scaled.Bind();
}

NbGammaRamp& NbRenderer::GammaRamp()
{
    return Gamma ? *Gamma : GetGammaRamp();
}

void NbRenderer::SetGamma(float gamma)
{
    const double exponent = 1.0 / gamma;
    for (int i = 0; i < 256; ++i) {
        const double v = std::pow((i + 1) / 256.0, exponent) * 65535.0 + 0.5;
        // A NaN (gamma of NaN) counts as 0 rather than reaching the integer conversion.
        const uint16_t entry = v >= 65535.0 ? 65535 : v >= 0.0 ? static_cast<uint16_t>(v) : 0;
        WorkingRamp[i] = WorkingRamp[256 + i] = WorkingRamp[512 + i] = entry;
    }
    GammaRamp().Write(WorkingRamp);
}

void NbRenderer::Shutdown()
{
    // Only a ramp that was really read goes back: an unread one would be all black.
    if (HaveSavedRamp)
        GammaRamp().Write(SavedRamp);
    ReleaseAll();
}

// ---------------------------------------------------------------- resources

int32_t NbRenderer::NextPowerOfTwo(int32_t n)
{
    if (n > (1 << 30))
        return 0;
    int32_t value = 1;
    while (value < n)
        value <<= 1;
    return value;
}

uint32_t NbRenderer::UploadTexture(int32_t textureWidth, int32_t textureHeight,
    const uint8_t* pixels, bool bilinear, bool compress)
{
    NB_GL(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    GLuint name = 0;
    NB_GL(glGenTextures(1, &name));
    NB_GL(glBindTexture(GL_TEXTURE_2D, name));
    NB_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP));
    NB_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP));
    NB_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, FilterFor(bilinear)));
    NB_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, FilterFor(bilinear)));
    GLint format = GL_RGBA;
    if (compress && S3tcCompression)
        format = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    else if (compress && ArbCompression)
        format = GL_COMPRESSED_RGBA_ARB;
    NB_GL(glTexImage2D(GL_TEXTURE_2D, 0, format, textureWidth, textureHeight, 0, GL_RGBA,
        GL_UNSIGNED_BYTE, pixels));
    return name;
}

int32_t NbRenderer::TakeTextureSlot()
{
    for (size_t i = 0; i < Textures.size(); ++i)
        if (!Textures[i].Valid) {
            Textures[i] = NbRenderTexture();
            return static_cast<int32_t>(i);
        }
    Textures.emplace_back();
    return static_cast<int32_t>(Textures.size() - 1);
}

NbRenderTexture* NbRenderer::ValidTexture(int32_t index)
{
    if (index < 0 || index >= TextureCount() || !Textures[index].Valid)
        return nullptr;
    return &Textures[index];
}

const NbRenderFont* NbRenderer::ValidFont(int32_t index) const
{
    if (index < 0 || index >= FontCount() || !Fonts[index].Valid)
        return nullptr;
    return &Fonts[index];
}

const NbRenderTexture* NbRenderer::Texture(int32_t index) const
{
    return index >= 0 && index < TextureCount() ? &Textures[index] : nullptr;
}

const NbRenderFont* NbRenderer::Font(int32_t index) const
{
    return index >= 0 && index < FontCount() ? &Fonts[index] : nullptr;
}

int32_t NbRenderer::CreateTexture(NbImage* image, bool bilinear, bool compress)
{
    if (!image)
        return -1;
    const GLuint name = UploadTexture(
        image->TextureWidth, image->TextureHeight, image->Pixels.get(), bilinear, compress);
    const int32_t index = TakeTextureSlot();
    NbRenderTexture& texture = Textures[index];
    texture.TextureWidth = image->TextureWidth;
    texture.TextureHeight = image->TextureHeight;
    texture.Width = image->Width;
    texture.Height = image->Height;
    texture.GLName = name;
    texture.Valid = true;
    texture.AlphaTest = image->AlphaTest;
    texture.S1 = NbTextureRatio(image->Width, image->TextureWidth);
    texture.T1 = NbTextureRatio(image->Height, image->TextureHeight);
    texture.ByteSize = NbRgbaByteSize(image->TextureWidth, image->TextureHeight);
    if (ArbCompression || S3tcCompression) {
        // Only a texture GL really compressed has a compressed size to ask for.
        GLint compressed = GL_FALSE;
        NB_GL(glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_ARB, &compressed));
        if (compressed) {
            GLint size = texture.ByteSize;
            NB_GL(glGetTexLevelParameteriv(
                GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB, &size));
            texture.ByteSize = size;
        }
    }
    image->TextureIndex = index;
    return index;
}

int32_t NbRenderer::CreateTextureFromImage(const wxImage& image, bool bilinear)
{
    NbRgbaBuffer buffer = NbBuildRgbaBuffer(image);
    if (!buffer.Pixels)
        return -1;
    const GLuint name = UploadTexture(
        buffer.TextureWidth, buffer.TextureHeight, buffer.Pixels.get(), bilinear, false);
    const int32_t index = TakeTextureSlot();
    NbRenderTexture& texture = Textures[index];
    texture.TextureWidth = buffer.TextureWidth;
    texture.TextureHeight = buffer.TextureHeight;
    texture.Width = buffer.Width;
    texture.Height = buffer.Height;
    texture.GLName = name;
    texture.Valid = true;
    texture.AlphaTest = buffer.AlphaTest;
    texture.S1 = NbTextureRatio(buffer.Width, buffer.TextureWidth);
    texture.T1 = NbTextureRatio(buffer.Height, buffer.TextureHeight);
    texture.ByteSize = NbRgbaByteSize(buffer.TextureWidth, buffer.TextureHeight);
    return index;
}

std::unique_ptr<NbImage> NbRenderer::CreateImage(const wxImage& image)
{
    NbRgbaBuffer buffer = NbBuildRgbaBuffer(image);
    if (!buffer.Pixels)
        return nullptr;
    std::unique_ptr<NbImage> result(new (std::nothrow) NbImage);
    if (!result)
        return nullptr;
    result->TextureWidth = buffer.TextureWidth;
    result->TextureHeight = buffer.TextureHeight;
    result->Width = buffer.Width;
    result->Height = buffer.Height;
    result->AlphaTest = buffer.AlphaTest;
    result->Pixels = std::move(buffer.Pixels);
    return result;
}

int32_t NbRenderer::CreateSubTexture(
    int32_t parent, int32_t x, int32_t y, int32_t width, int32_t height, bool alphaTest)
{
    const NbRenderTexture* source = ValidTexture(parent);
    if (!source)
        return -1;
    const NbRenderTexture from = *source; // taking a slot may move the records
    const int32_t index = TakeTextureSlot();
    NbRenderTexture& texture = Textures[index];
    texture.TextureWidth = from.TextureWidth;
    texture.TextureHeight = from.TextureHeight;
    texture.GLName = from.GLName;
    texture.Width = width;
    texture.Height = height;
    texture.X = x;
    texture.Y = y;
    texture.Valid = true;
    texture.AlphaTest = alphaTest;
    texture.Shared = true;
    texture.S0 = NbTextureRatio(x, from.TextureWidth);
    texture.S1 = NbTextureRatio(int64_t(x) + width, from.TextureWidth);
    texture.T0 = NbTextureRatio(y, from.TextureHeight);
    texture.T1 = NbTextureRatio(int64_t(y) + height, from.TextureHeight);
    return index;
}

void NbRenderer::SetTextureFilter(int32_t index, bool bilinear)
{
    const NbRenderTexture* texture = ValidTexture(index);
    if (!texture)
        return;
    Flush(); // what was drawn with the old filter keeps it
    NB_GL(glBindTexture(GL_TEXTURE_2D, texture->GLName));
    NB_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, FilterFor(bilinear)));
    NB_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, FilterFor(bilinear)));
}

void NbRenderer::DeleteTexture(int32_t index)
{
    // A record already free has nothing left to release: GL may have handed its old name
    // to a newer texture since.
    NbRenderTexture* texture = ValidTexture(index);
    if (!texture)
        return;
    Flush(); // what was drawn with the texture is drawn before it goes
    texture->Valid = false;
    ReleaseGLName(texture->GLName);
}

// A GL texture lives while any valid record draws from it: parent and sub-textures
// share the name, and whichever of them goes last frees it.
void NbRenderer::ReleaseGLName(uint32_t name)
{
    for (const NbRenderTexture& other : Textures)
        if (other.Valid && other.GLName == name)
            return;
    const GLuint glName = name;
    NB_GL(glDeleteTextures(1, &glName));
}

void NbRenderer::DeleteFont(int32_t index)
{
    // Deleting a font twice must not free a texture that took its slot in between.
    const NbRenderFont* font = ValidFont(index);
    if (!font)
        return;
    DeleteTexture(font->TextureIndex);
    Fonts[index].Valid = false;
}

void NbRenderer::ReleaseAll()
{
    if (Context)
        Flush();
    else
        Batch.Clear();
    std::vector<GLuint> names;
    for (const NbRenderTexture& texture : Textures)
        if (texture.Valid && std::find(names.begin(), names.end(), texture.GLName) == names.end())
            names.push_back(texture.GLName);
    // Without a context (after the canvas went) the names went with it.
    if (!names.empty() && Context)
        NB_GL(glDeleteTextures(static_cast<GLsizei>(names.size()), names.data()));
    Fonts.clear();
    Textures.clear();
}

uint32_t NbRenderer::GetTextureMemory() const
{
    uint32_t total = 0;
    for (const NbRenderTexture& texture : Textures)
        if (texture.Valid)
            total += static_cast<uint32_t>(texture.ByteSize);
    return total;
}

uint32_t NbRenderer::GetImageMemory() const
{
    uint32_t total = 0;
    for (const NbRenderTexture& texture : Textures)
        if (texture.Valid)
            total += static_cast<uint32_t>(texture.Width) * static_cast<uint32_t>(texture.Height)
                * 4u;
    return total;
}

void NbRenderer::ReadPixels(uint8_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!buffer || width <= 0 || height <= 0)
        return;
    Flush();
    NB_GL(glFlush());
    NB_GL(glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, buffer));
}
