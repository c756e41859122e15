// Truevision TGA images, the format of every image a game ships: uncompressed 8-bit grey,
// 24-bit and 32-bit true colour, either row order. Read into a toolkit image (fonts, the
// editor) or into a power-of-two NbImage (textures); written uncompressed.
#pragma once

#include <cstdint>
#include <string>

class NbImage;
class wxImage;
class wxInputStream;

// Whether a refused stream is answered with the message box "Not a TGA image file" (which
// names no file) or only with the false result, for callers that name the file themselves.
enum class NbTgaRefusal { ShowMessage, Quiet };

// Reads the rest of the stream into `image` (RGB, plus an alpha plane for 32-bit files).
// Returns false and leaves `image` as it was for a stream of 20 bytes or less (without a
// word) and for anything else it cannot read: a wrong image type, a colour map, run-length
// data, a zero size or pixels missing from the end ("Not a TGA image file" is shown unless
// `refusal` is Quiet). A stream over memory (a data file's cached bytes) is decoded where
// its bytes are, not copied. A termination request that comes while a large image is read
// or decoded stops it: false, without a word.
bool ReadTga(
    wxInputStream& stream, wxImage& image, NbTgaRefusal refusal = NbTgaRefusal::ShowMessage);
// The same into a new image, which is not IsOk() when the stream was refused.
wxImage ReadTga(wxInputStream& stream);

// ReadTga on a file named directly, not through the data files. An empty name or a name that
// is not a regular file gives false and no message.
bool LoadTgaFile(const std::string& name, wxImage& image);
wxImage LoadTgaFile(const std::string& name);

// Reads the stream into `image` at power-of-two size: the picture in the top-left corner, the
// margin filled with red 128, green 128, blue 0, alpha 255. AlphaTest is set unless a 32-bit
// pixel has an alpha other than 0 and 255. A depth other than 8, 24 and 32 leaves the whole
// buffer in the fill colour. Returns false, with `image` untouched and no message, for what
// ReadTga refuses, and when a termination request stops it.
bool ReadTgaTexture(wxInputStream& stream, NbImage& image);

// Writes an uncompressed TGA, top row first: 32-bit when the image has an alpha plane, else
// 24-bit. Replaces any file of that name. Returns false when the file could not be written
// whole or the image is larger than the format holds.
bool WriteTga(const std::string& name, const wxImage& image);
// The same from width x height pixels of red, green, blue (and alpha when `alpha`), top row
// first; creates the folders of the name first.
bool WriteTga(
    const std::string& name, uint16_t width, uint16_t height, const uint8_t* pixels, bool alpha);
