// Every frame a program under test presents, put in front of glXSwapBuffers with
// LD_PRELOAD: just before each swap the whole back buffer of the window is read and one line
// is appended to the file $NB_FRAME_RECORD, "R G B" (the frame's mean colour, each 0 to
// 255, rounded), so that a test can follow the picture frame by frame instead of sampling
// the screen now and then. Without the variable every swap goes straight through.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using SwapFunction = void (*)(Display*, GLXDrawable);
using BindFramebufferFunction = void (*)(GLenum, GLuint);

int RecordFile()
{
    static const int descriptor = [] {
        const char* path = std::getenv("NB_FRAME_RECORD");
        if (path == nullptr || *path == '\0')
            return -1;
        return open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }();
    return descriptor;
}

// The window's back buffer, as the swap is about to show it: the program may have an
// offscreen picture bound for reading, which is put back afterwards.
void RecordFrame(int descriptor)
{
    static const auto bindFramebuffer = reinterpret_cast<BindFramebufferFunction>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glBindFramebuffer")));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint readFramebuffer = 0, readBuffer = 0, packAlignment = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    if (bindFramebuffer != nullptr)
        bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    // The whole drawable, whatever viewport the program left: its size from GLX.
    unsigned int width = 0, height = 0;
    glXQueryDrawable(glXGetCurrentDisplay(), glXGetCurrentDrawable(), GLX_WIDTH, &width);
    glXQueryDrawable(glXGetCurrentDisplay(), glXGetCurrentDrawable(), GLX_HEIGHT, &height);
    if (width == 0 || height == 0) {
        width = static_cast<unsigned>(viewport[2]);
        height = static_cast<unsigned>(viewport[3]);
    }
    std::vector<unsigned char> pixels(size_t(width) * height * 3);
    if (!pixels.empty())
        glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGB,
            GL_UNSIGNED_BYTE, pixels.data());

    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glReadBuffer(static_cast<GLenum>(readBuffer));
    if (bindFramebuffer != nullptr)
        bindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));

    double sum[3] = {};
    for (size_t at = 0; at < pixels.size(); at += 3)
        for (int channel = 0; channel < 3; ++channel)
            sum[channel] += pixels[at + channel];
    const double count = pixels.empty() ? 1.0 : double(pixels.size() / 3);
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%ld %ld %ld\n",
        std::lround(sum[0] / count), std::lround(sum[1] / count), std::lround(sum[2] / count));
    ssize_t written = write(descriptor, line, static_cast<size_t>(length));
    (void)written;
}

} // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    static const auto real = reinterpret_cast<SwapFunction>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    const int descriptor = RecordFile();
    if (descriptor >= 0 && glXGetCurrentContext() != nullptr && glXGetCurrentDrawable() == drawable)
        RecordFrame(descriptor);
    real(display, drawable);
}
