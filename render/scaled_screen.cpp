// The game's picture drawn offscreen and scaled into a window of another size.
#define GL_GLEXT_PROTOTYPES 1
#include "render/scaled_screen.h"

#include <cstring>

#include <GL/gl.h>
#include <GL/glext.h>

#include "render/gl_check.h"

NbLetterbox NbPlaceLetterbox(
    int32_t gameWidth, int32_t gameHeight, int32_t windowWidth, int32_t windowHeight)
{
    if (gameWidth <= 0 || gameHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return {};
    const int64_t gw = gameWidth, gh = gameHeight, ww = windowWidth, wh = windowHeight;
    NbLetterbox box;
    if (ww * gh <= wh * gw) {
        // Narrower than the game: full width, bars at top and bottom.
        box.Width = windowWidth;
        box.Height = static_cast<int32_t>((ww * gh + gw / 2) / gw);
    } else {
        box.Height = windowHeight;
        box.Width = static_cast<int32_t>((wh * gw + gh / 2) / gh);
    }
    // A game a pixel wide keeps a pixel of the window.
    if (box.Width < 1)
        box.Width = 1;
    if (box.Height < 1)
        box.Height = 1;
    box.X = (windowWidth - box.Width) / 2;
    box.Y = (windowHeight - box.Height) / 2;
    return box;
}

namespace {
int32_t FloorDivide(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return static_cast<int32_t>(q);
}
} // namespace

NbGamePoint NbWindowToGame(
    const NbLetterbox& box, int32_t gameWidth, int32_t gameHeight, int32_t windowX, int32_t windowY)
{
    if (box.Width <= 0 || box.Height <= 0)
        return { windowX, windowY };
    // The game pixel whose scaled square holds the window pixel's centre.
    const int64_t x = (int64_t(windowX) - box.X) * 2 + 1;
    const int64_t y = (int64_t(windowY) - box.Y) * 2 + 1;
    return { FloorDivide(x * gameWidth, int64_t(box.Width) * 2),
        FloorDivide(y * gameHeight, int64_t(box.Height) * 2) };
}

namespace {
bool HasFramebufferObjects()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version != nullptr && version[0] >= '3' && version[0] <= '9' && version[1] == '.')
        return true;
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions != nullptr && std::strstr(extensions, "GL_ARB_framebuffer_object") != nullptr;
}
} // namespace

bool NbScaledScreen::Make(int32_t width, int32_t height)
{
    Release();
    if (width <= 0 || height <= 0 || !HasFramebufferObjects())
        return false;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (width > largest || height > largest)
        return false;

    glGenFramebuffers(1, &Framebuffer);
    glGenRenderbuffers(1, &ColourBuffer);
    glGenRenderbuffers(1, &DepthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, ColourBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, DepthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ColourBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, DepthBuffer);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Out of memory or a size the driver refuses shows here too.
    while (glGetError() != GL_NO_ERROR) { }
    if (!complete) {
        Release();
        return false;
    }
    PictureWidth = width;
    PictureHeight = height;
    // The first frame starts from black, like a fresh window.
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    return true;
}

void NbScaledScreen::Release()
{
    if (Framebuffer != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &Framebuffer);
    }
    if (ColourBuffer != 0)
        glDeleteRenderbuffers(1, &ColourBuffer);
    if (DepthBuffer != 0)
        glDeleteRenderbuffers(1, &DepthBuffer);
    Forget();
}

void NbScaledScreen::Forget()
{
    Framebuffer = ColourBuffer = DepthBuffer = 0;
    PictureWidth = PictureHeight = 0;
}

void NbScaledScreen::Bind()
{
    if (Framebuffer != 0)
        NB_GL(glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer));
}

void NbScaledScreen::ShowIn(int32_t windowWidth, int32_t windowHeight)
{
    if (Framebuffer == 0)
        return;
    const NbLetterbox box
        = NbPlaceLetterbox(PictureWidth, PictureHeight, windowWidth, windowHeight);
    NB_GL(glBindFramebuffer(GL_READ_FRAMEBUFFER, Framebuffer));
    NB_GL(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0));
    NB_GL(glDrawBuffer(GL_BACK));
    // Setting the viewport on the window's buffer is where GL takes in a new window size;
    // without it the picture would be placed in the window as it was before.
    NB_GL(glViewport(0, 0, windowWidth, windowHeight));

    // The bars are cleared every frame: the back buffer holds nothing worth keeping.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    NB_GL(glDisable(GL_SCISSOR_TEST));
    GLfloat clear[4] = {};
    NB_GL(glGetFloatv(GL_COLOR_CLEAR_VALUE, clear));
    NB_GL(glClearColor(0, 0, 0, 1));
    NB_GL(glClear(GL_COLOR_BUFFER_BIT));
    NB_GL(glClearColor(clear[0], clear[1], clear[2], clear[3]));

    // Nearest: the game's pixels stay sharp, each a block of whole window pixels.
    const GLint bottom = windowHeight - box.Y - box.Height;
    NB_GL(glBlitFramebuffer(0, 0, PictureWidth, PictureHeight, box.X, bottom, box.X + box.Width,
        bottom + box.Height, GL_COLOR_BUFFER_BIT, GL_NEAREST));
    if (scissor)
        NB_GL(glEnable(GL_SCISSOR_TEST));
    NB_GL(glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer));
    NB_GL(glViewport(0, 0, PictureWidth, PictureHeight));
}
