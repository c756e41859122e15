// TGA images from arbitrary bytes, through both readers.
#include <cstddef>
#include <cstdint>

#include <wx/image.h>
#include <wx/init.h>
#include <wx/mstream.h>

#include "core/app_core.h"
#include "core/image.h"
#include "core/tga.h"

// Runs once per run: the toolkit, and a static core that answers every message with wxOK.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    wxInitialize();
    static NbAppCore core;
    core.SetMessageHandler([](const wxString&, const wxString&, long) { return wxOK; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        wxMemoryInputStream stream(data, size);
        wxImage image;
        ReadTga(stream, image);
    }
    wxMemoryInputStream stream(data, size);
    NbImage texture;
    // A texture that reads whole has its last pixel byte touched, so a pixel buffer shorter than
    // PixelBytes() is read outside its bounds.
    if (ReadTgaTexture(stream, texture))
        (void)texture.Pixels[texture.PixelBytes() - 1];
    return 0;
}
