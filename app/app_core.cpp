// The application core: settings fields, data-file access and the message function.
#include "app/app_core.h"

#include <cassert>
#include <vector>

#include <wx/ffile.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>

#include "app/data_names.h"

namespace {
NbAppCore* CurrentCore = nullptr;
}

NbAppCore::NbAppCore()
{
    // A second core while one is alive trips this assert. With asserts compiled out, the newer
    // core takes the pointer instead.
    assert(CurrentCore == nullptr && "one application core at a time");
    CurrentCore = this;
}

NbAppCore::~NbAppCore()
{
    // The check makes destroying an older core leave a newer core's registration in place. A core
    // that was never current is destroyed without touching the pointer.
    if (CurrentCore == this)
        CurrentCore = nullptr;
}

NbAppCore& GetAppCore()
{
    // Callers that may run without a core must ask HasAppCore first, because this dereferences the
    // pointer unconditionally.
    assert(CurrentCore != nullptr);
    return *CurrentCore;
}

bool HasAppCore()
{
    return CurrentCore != nullptr;
}

int NbAppCore::ShowMessage(const wxString& text, const wxString& caption, long style)
{
    // Once a handler is installed, it takes every message in place of the dialog. Its result is
    // returned as the button code.
    if (Messages)
        return Messages(text, caption, style);
    return wxMessageBox(text, caption, style);
}

void NbAppCore::SetMessageHandler(MessageHandler handler)
{
    Messages = std::move(handler);
}

wxInputStream* NbAppCore::OpenDataFile(const std::string& name)
{
    const std::string normalised = NormaliseDataName(name);
    // A name that fails confinement after normalising yields null, just as a missing or unreadable
    // file does.
    if (!IsConfinedDataName(normalised))
        return nullptr;
    wxFFile file(wxString::FromUTF8(normalised), "rb");
    if (!file.IsOpened())
        return nullptr;
    wxFileOffset length = file.Length();
    if (length < 0)
        return nullptr;
    // An empty file skips the read and yields an empty stream. A short read yields null.
    std::vector<char> bytes(static_cast<size_t>(length));
    if (!bytes.empty() && file.Read(bytes.data(), bytes.size()) != bytes.size())
        return nullptr;
    // The memory stream only borrows a buffer; copy through an output stream so the new
    // stream owns its bytes.
    wxMemoryOutputStream copy;
    copy.Write(bytes.data(), bytes.size());
    // The caller owns the returned stream and hands it back through ReleaseDataFile.
    return new wxMemoryInputStream(copy);
}

void NbAppCore::ReleaseDataFile(wxInputStream* stream, const std::string& /*name*/, bool /*drop*/)
{
    // The name and drop flag are ignored here. Only the stream is deleted, and deleting null does
    // nothing.
    delete stream;
}

// Nothing is cached by these methods, so the body is empty.
void NbAppCore::ClearFileCache()
{
}
