// The fixed-properties panel.
#include "editor/panels/entity_fix_properties_dlg.h"

#include <wx/grid.h>

#include "core/c_numbers.h"
#include "core/data_names.h"
#include "core/latin1_text.h"
#include "editor/editor_numbers.h"
#include "editor/editor_prompts.h"
#include "editor/editor_window.h"
#include "render/renderer.h"
#include "world/entity.h"
#include "world/spatial_index.h"
#include "world/texture.h"
#include "world/world_context.h"

wxIMPLEMENT_CLASS(NbEntityFixPropertiesDlg, wxPanel);

wxBEGIN_EVENT_TABLE(NbEntityFixPropertiesDlg, wxPanel)
    EVT_GRID_CELL_RIGHT_CLICK(NbEntityFixPropertiesDlg::OnCellRightClick)
wxEND_EVENT_TABLE()

namespace {
// A row's kind decides its editor, its renderer and whether it is read-only.
enum class Cell { Text, ReadOnly, Check, Layer, Float, Choice };

// Any non-zero byte shows as a ticked box.
wxString Flag(uint8_t value)
{
    return value != 0 ? "1" : "0";
}

// Only the exact text "1" is true; "0", empty or any other text reads as false.
bool FlagOf(const wxString& text)
{
    return text == "1";
}

// Numbers are shown with six decimals, the same precision the float editor uses.
wxString Fixed(double value)
{
    return NbFromLatin1(NbFormatFixed(value, 0, 6));
}

// For example, 0 shows "Non Interface", 1 shows "Interface" and 2 shows "2".
wxString PositionTypeText(int32_t type)
{
    // The choice offers the two kinds the editor places; any other kind (a bitmap-font
    // entity) shows its number and stays unless the user picks an entry.
    if (type == 0)
        return "Non Interface";
    if (type == 1)
        return "Interface";
    return wxString::Format("%i", type);
}

// Builds a fresh editor on every call, because the grid takes each editor with its cell. Text and
// read-only rows get no editor of their own.
wxGridCellEditor* EditorFor(Cell kind)
{
    switch (kind) {
    case Cell::Check:
        return new wxGridCellBoolEditor;
    case Cell::Layer:
        // A number editor limited to 0 through 3. The layer, counter index and player number rows
        // all use it.
        return new wxGridCellNumberEditor(0, 3);
    case Cell::Float:
        // Six decimals, as the cell shows: one would round every value the user confirms.
        return new wxGridCellFloatEditor(-1, 6);
    case Cell::Choice: {
        wxArrayString kinds;
        kinds.Add("Non Interface");
        kinds.Add("Interface");
        // Passing false offers only the two listed kinds, with no free text.
        return new wxGridCellChoiceEditor(kinds, false);
    }
    default:
        return nullptr;
    }
}

// The texts of the open-file prompt for one kind of file row.
struct FilePicker {
    const char* Title;
    const char* Extension;
    const char* Wildcard;
};

// Script and editor script rows share one picker. Rows that name no file get null and open no
// prompt.
const FilePicker* PickerFor(int row)
{
    static const FilePicker texture { "Select texture file", "tga",
        "Texture files (*.tga)|*.tga|All files (*.*)|*.*" };
    static const FilePicker script { "Select script file", "amx",
        "Script files (*.amx)|*.amx|All files (*.*)|*.*" };
    static const FilePicker sound { "Select sound file", "ogg",
        "Sound files (*.ogg)|*.ogg|Wav files (*.wav)|*.wav|All files (*.*)|*.*" };
    switch (row) {
    case NbEntityFixPropertiesDlg::RowTexture:
        return &texture;
    case NbEntityFixPropertiesDlg::RowScript:
    case NbEntityFixPropertiesDlg::RowEditorScript:
        return &script;
    case NbEntityFixPropertiesDlg::RowSoundFileName:
        return &sound;
    default:
        return nullptr;
    }
}
} // namespace

NbEntityFixPropertiesDlg::NbEntityFixPropertiesDlg() = default;

NbEntityFixPropertiesDlg::NbEntityFixPropertiesDlg(
    wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style)
{
    Create(parent, id, wxEmptyString, position, size, style);
}

NbEntityFixPropertiesDlg::NbEntityFixPropertiesDlg(wxWindow* parent, wxWindowID id,
    const wxString& caption, const wxPoint& position, const wxSize& size, long style)
{
    Create(parent, id, caption, position, size, style);
}

NbEntityFixPropertiesDlg::~NbEntityFixPropertiesDlg() = default;

bool NbEntityFixPropertiesDlg::Create(wxWindow* parent, wxWindowID id, const wxString&,
    const wxPoint& position, const wxSize& size, long style)
{
    Grid = nullptr;
    if (!NbCreateEditorPanel(this, parent, id, position, size, style))
        return false;
    CreateControls();
    NbFinishEditorWindow(this, false);
    return true;
}

void NbEntityFixPropertiesDlg::CreateControls()
{
    Grid = NbCreateValueGrid(this, IdGrid, 0);
}

void NbEntityFixPropertiesDlg::FillFromEntity(NbEntity* entity)
{
    // Kept for ApplyToEntity and for the right-click handler's file rows.
    Entity = entity;
    // Check boxes store "1" and "0": any other text in a bool cell is an error to the grid.
    wxGridCellBoolEditor::UseStringValues("1", "0");
    Rows.Start(Grid);
    const NbEntity& e = *entity;
    const NbColour colour { e.Red, e.Green, e.Blue };
    struct Line {
        const char* Label;
        wxString Value;
        Cell Kind;
    };
    // Entries are listed in row order, and ApplyToEntity reads them back by the Row constants, so
    // a moved entry must move there too. Values are zero-padded: id 42 shows "00042", and position
    // 5, 12, 0 shows "005,012,000". AlphaTest comes from the image and shows 0 when there is none;
    // ApplyToEntity never writes it back.
    const Line lines[RowCount] = {
        { "ID", wxString::Format("%05li", long(e.Id)), Cell::ReadOnly },
        { "Name", NbFromLatin1(e.Name), Cell::Text },
        { "Texture", NbFromLatin1(e.TextureFileName), Cell::Text },
        { "Script", NbFromLatin1(e.ScriptFileName), Cell::Text },
        { "Editor Script", NbFromLatin1(e.EditorScript), Cell::Text },
        { "Pos", wxString::Format("%03i,%03i,%03i", e.GetPosX(), e.GetPosY(), e.GetPosZ()),
            Cell::Text },
        { "HotSpot", wxString::Format("%03i,%03i", e.HotSpotX, e.HotSpotY), Cell::Text },
        { "Hidden", Flag(e.Hidden), Cell::Check },
        { "InventoryItem", Flag(e.InventoryItem), Cell::Check },
        { "Transparent for CameraEntity (Player)", Flag(e.TransparentForCamera), Cell::Check },
        { "FlipX", Flag(e.FlipX), Cell::Check },
        { "FlipY", Flag(e.FlipY), Cell::Check },
        { "BilinearFilter", Flag(e.BilinearFilter), Cell::Check },
        { "Selectable", Flag(e.Selectable), Cell::Check },
        { "EventOnRender", Flag(e.EventOnRender), Cell::Check },
        { "CollisonWithBoundingBox", Flag(e.CollisonWithBoundingBox), Cell::Check },
        { "Position type", PositionTypeText(e.PosType), Cell::Choice },
        { "Layer", wxString::Format("%i", e.Layer), Cell::Layer },
        { "Transparency", Fixed(e.Transparency), Cell::Float },
        { "ScaleX", Fixed(e.ScaleX), Cell::Float },
        { "ScaleY", Fixed(e.ScaleY), Cell::Float },
        { "Rotate", Fixed(e.Rotate), Cell::Float },
        { "CollisonDetection", Flag(e.CollisonDetection), Cell::Check },
        { "CounterIndex", wxString::Format("%i", e.CounterIndex), Cell::Layer },
        { "PlayerNum", wxString::Format("%i", e.PlayerNum), Cell::Layer },
        { "EditorPath", NbFromLatin1(e.EditorPath), Cell::Text },
        { "Color (RGB)", wxString::Format("%03i,%03i,%03i", colour.Red, colour.Green, colour.Blue),
            Cell::Text },
        { "Effect", Flag(e.Effect), Cell::Check },
        { "Compressed Textura", Flag(e.TexturaCompression), Cell::Check },
        { "SoundFileName", NbFromLatin1(e.SoundFileName), Cell::Text },
        { "Sound distance (innent\xf5l hallkul a hang!!!)", Fixed(e.SoundDistance), Cell::Float },
        { "AlphaTest", Flag(e.Image != nullptr && e.Image->AlphaTest ? 1 : 0), Cell::Check },
    };
    for (const Line& line : lines) {
        // Labels are translated; values are shown as the entity holds them.
        const int row = Rows.Add(NbEditorText(line.Label), line.Value, EditorFor(line.Kind));
        // Ticked boxes and six-decimal numbers need their own renderers, and the id row alone is
        // read-only.
        if (line.Kind == Cell::Check)
            Grid->SetCellRenderer(row, 1, new wxGridCellBoolRenderer);
        else if (line.Kind == Cell::Float)
            Grid->SetCellRenderer(row, 1, new wxGridCellFloatRenderer);
        else if (line.Kind == Cell::ReadOnly)
            Grid->SetReadOnly(row, 1);
    }
    // Columns and rows are fitted to the filled text before the column-width step.
    Grid->AutoSizeColumns();
    Grid->AutoSizeRows();
    NbAskForColumnsWidth(Grid);
    Centre(wxBOTH);
}

void NbEntityFixPropertiesDlg::ApplyToEntity()
{
    if (Entity == nullptr)
        return;
    // The entity's world context and index are fetched once for all the steps below.
    NbEntity& e = *Entity;
    NbWorldContext& world = GetWorldContext();
    NbSpatialIndex& index = GetSpatialIndex();
    // Position, layer, position type, selectable and the images all decide where the
    // index files the entity: it stays out of the index from the first change to the last.
    index.Remove(e);

    // Text rows go back to the entity as Latin-1 bytes.
    auto text = [this](int row) { return NbToLatin1(Rows.Text(row)); };
    auto flag = [this](int row) { return FlagOf(Rows.Text(row)) ? uint8_t(1) : uint8_t(0); };
    auto integer = [this](int row) { return NbEditorLeadingInt(Rows.Text(row)); };
    auto real
        = [this](int row) { return static_cast<float>(NbEditorLeadingDouble(Rows.Text(row))); };
    // Only rows the user changed are read: a value shown as text and read back would lose
    // what the text does not carry (float digits, a shift, a kind the choice cannot show).
    auto edited = [this](int row) { return Rows.Edited(row); };

    if (edited(RowName))
        e.Name = text(RowName);
    if (edited(RowTexture))
        e.TextureFileName = text(RowTexture);
    if (edited(RowScript))
        e.ScriptFileName = text(RowScript);
    if (edited(RowEditorScript))
        e.EditorScript = text(RowEditorScript);

    // Missing parts keep the old coordinate. For example, "10,20" sets X to 10 and Y to 20 and
    // leaves Z as it was, while text with no numbers changes nothing.
    if (edited(RowPos)) {
        const std::vector<int32_t> parts = NbEditorIntParts(Rows.Text(RowPos));
        const int32_t x = parts.size() > 0 ? parts[0] : e.GetPosX();
        const int32_t y = parts.size() > 1 ? parts[1] : e.GetPosY();
        const int32_t z = parts.size() > 2 ? parts[2] : e.GetPosZ();
        if (parts.size() > 0)
            e.SetPosX(x);
        if (parts.size() > 1)
            e.SetPosY(y);
        if (parts.size() > 2)
            e.SetPosZ(z);
    }
    // Same rule: a missing part leaves its hot-spot coordinate unchanged.
    if (edited(RowHotSpot)) {
        const std::vector<int32_t> parts = NbEditorIntParts(Rows.Text(RowHotSpot));
        if (parts.size() > 0)
            e.HotSpotX = parts[0];
        if (parts.size() > 1)
            e.HotSpotY = parts[1];
    }

    auto setFlag = [&](int row, uint8_t& field) {
        if (edited(row))
            field = flag(row);
    };
    // Flags that change how the entity is drawn set Changed only when the value really differs; an
    // edit back to the same value leaves Changed alone.
    auto setDrawnFlag = [&](int row, uint8_t& field) {
        if (edited(row) && field != flag(row)) {
            field = flag(row);
            e.Changed = 1;
        }
    };
    // Hidden, inventory, camera, selectable, event, bounding-box, collision and effect flags are
    // stored without setting Changed.
    setFlag(RowHidden, e.Hidden);
    setFlag(RowInventoryItem, e.InventoryItem);
    setFlag(RowTransparentForCamera, e.TransparentForCamera);
    setDrawnFlag(RowFlipX, e.FlipX);
    setDrawnFlag(RowFlipY, e.FlipY);
    setDrawnFlag(RowBilinearFilter, e.BilinearFilter);
    setFlag(RowSelectable, e.Selectable);
    setFlag(RowEventOnRender, e.EventOnRender);
    setFlag(RowCollisonWithBoundingBox, e.CollisonWithBoundingBox);

    // Any text other than "Interface" stores 0. A kind the choice cannot show is kept because this
    // row is read only when edited.
    if (edited(RowPositionType))
        e.PosType = Rows.Text(RowPositionType) == "Interface" ? 1 : 0;
    if (edited(RowLayer))
        e.Layer = integer(RowLayer);

    // The cell text is converted to float before comparing, so a value confirmed unchanged does
    // not set Changed.
    auto setDrawnFloat = [&](int row, float& field) {
        if (edited(row) && field != real(row)) {
            field = real(row);
            e.Changed = 1;
        }
    };
    setDrawnFloat(RowTransparency, e.Transparency);
    setDrawnFloat(RowScaleX, e.ScaleX);
    setDrawnFloat(RowScaleY, e.ScaleY);
    setDrawnFloat(RowRotate, e.Rotate);
    setFlag(RowCollisonDetection, e.CollisonDetection);

    // The level counts its entities per counter index: the count moves with the entity.
    if (edited(RowCounterIndex) && integer(RowCounterIndex) != e.CounterIndex)
        e.SetCounterIndex(integer(RowCounterIndex));
    // The player number and editor path are stored as typed, without further checks.
    if (edited(RowPlayerNum))
        e.PlayerNum = integer(RowPlayerNum);
    if (edited(RowEditorPath))
        e.EditorPath = text(RowEditorPath);

    // Each part keeps only its low byte (300 becomes 44). Fewer than three parts leave the rest
    // unchanged, and parts beyond three are ignored.
    if (edited(RowColour)) {
        const std::vector<int32_t> parts = NbEditorIntParts(Rows.Text(RowColour));
        uint8_t* bytes[3] = { &e.Red, &e.Green, &e.Blue };
        for (size_t i = 0; i < parts.size() && i < 3; ++i) {
            const uint8_t value = static_cast<uint8_t>(parts[i] & 0xFF);
            if (*bytes[i] != value) {
                *bytes[i] = value;
                e.Changed = 1;
            }
        }
    }
    setFlag(RowEffect, e.Effect);
    // Compression goes through the entity's setter rather than the field, unlike the other flags.
    if (edited(RowTexturaCompression))
        e.SetTexturaCompression(flag(RowTexturaCompression));
    if (edited(RowSoundFileName))
        e.SoundFileName = text(RowSoundFileName);
    // The sound distance is stored whenever its row was edited, even when the value is the same.
    if (edited(RowSoundDistance))
        e.SoundDistance = real(RowSoundDistance);

    // Script step: a cleared name leaves the entity without a script; another name is only
    // stored, the script is not reloaded here.
    if (edited(RowScript) && e.ScriptFileName.empty())
        e.SetScript(std::string());

    // Texture step, when the image (or how it is stored) was changed.
    if ((edited(RowTexture) || edited(RowTexturaCompression)) && !e.TextureFileName.empty()) {
        // The texture name is lowered and stored before loading. The image is loaded with the
        // entity's compression setting, and its mask uses the world's mask name for that texture.
        // When the image fails to load, the old texture id stays.
        e.TextureFileName = AsciiLower(e.TextureFileName);
        e.Image = world.GetOrLoadImage(e.TextureFileName, nullptr, true, e.TexturaCompression != 0);
        if (e.Image != nullptr) {
            e.TextureId = e.Image->Id;
            e.MaskImage = world.GetOrLoadImage(world.MaskFileName(e.TextureFileName), nullptr, true,
                false, NbImageUse::CompanionMask);
            if (e.MaskImage != nullptr)
                e.MaskTextureId = e.MaskImage->Id;
        }
    }

    // Filter step after the texture step: a reloaded image gets a new renderer texture,
    // which would otherwise lose the filter set on the old one.
    if (e.BilinearFilter != 0) {
        // The filter is reapplied whenever the flag is set, not only when it changed; with no
        // renderer, nothing is applied.
        if (NbRenderer* renderer = world.Renderer())
            renderer->SetTextureFilter(e.GetTextureHandle(), true);
    }
    // Filed again with every change in place, matching the Remove at the start.
    index.Insert(e);
}

void NbEntityFixPropertiesDlg::OnCellRightClick(wxGridEvent& event)
{
    // Only the value column opens a picker, and only on the texture, script, editor script and
    // sound rows.
    const FilePicker* picker = event.GetCol() == 1 ? PickerFor(event.GetRow()) : nullptr;
    if (picker != nullptr) {
        const wxString chosen = GetEditorPrompts().OpenFile(NbEditorText(picker->Title),
            Rows.Text(event.GetRow()), picker->Extension, NbEditorText(picker->Wildcard), this);
        if (!chosen.empty()) {
            // The picked file is stored in the cell as a path relative to the game. The entity is
            // untouched until OK.
            Rows.SetText(event.GetRow(), NbGameRelativePath(chosen, false));
            Grid->AutoSizeColumns();
            Grid->AutoSizeRows();
        }
    }
    // Skipped so the grid's own right-click handling still runs.
    event.Skip();
}

// No images: answers a null bitmap for any name.
wxBitmap NbEntityFixPropertiesDlg::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

// Likewise answers a null icon for any name.
wxIcon NbEntityFixPropertiesDlg::GetIconResource(const wxString&)
{
    return wxNullIcon;
}
