// The interface entity: an on-screen element on the top layer, placed in screen
// coordinates, that draws a text with its own bitmap font and can show an image or an
// animation like any animated entity.
#pragma once

#include <cstdint>
#include <string>

#include "world/animate_entity.h"

class NbInterfaceEntity : public NbAnimateEntity {
public:
    static const NbClassInfo ClassInfo;

    NbInterfaceEntity();
    // Constructs as the plain constructor does, then copies `source` (CopyFrom).
    NbInterfaceEntity(const NbInterfaceEntity& source);
    ~NbInterfaceEntity() override;

    const NbClassInfo& GetClassInfo() const override { return ClassInfo; }

    // The animated record, then the text, the font file and the tied entity's id (-1 none).
    void SaveToStream(NbStreamWriter& writer) override;
    [[nodiscard]] bool LoadFromStream(NbStreamReader& reader) override;
    // Its own font, made from the font file the first time it is asked for; while there
    // is none (no file, or one that cannot be read), the game's current font.
    int32_t GetFontTexture() const override;
    // From an interface source also the text, font, tie, spacing and alignment.
    void CopyFrom(const NbEntity& source) override;
    // As the animated entity's, but the shift stays and the position does not change.
    bool SetSequence(const std::string& name) override;

    // The entity this one is tied to (editing windows only). It is kept by handle, so an
    // entity that is gone reads as none instead of leaving a dangling pointer.
    NbEntity* GetMergedTo() const;
    void SetMergedTo(const NbEntity* entity);
    // The level reader's last step: tie the entity to the level entity whose id the
    // record named, when there is one.
    void ResolveMergedTo();

    std::string Text;
    // Data-file name of the font image: 8 by 8 glyph cells from character 32.
    std::string FontFile;
    // The renderer font made from FontFile; -1 while none is made.
    mutable int32_t FontTexture = -1;
    // The font file that could not be made a font; it is not tried again.
    mutable std::string FailedFontFile;
    // The id the record named; -1 none.
    int32_t MergedToId = -1;
    // Pixels added after each glyph.
    int32_t LetterSpacing = 1;
    // The renderer's NbTextAlign: 0 left, 1 right-aligned at x, 2 centred on x.
    int32_t Alignment = 0;

private:
    uint32_t MergedToHandle = 0;
};
