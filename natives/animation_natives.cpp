// Animation libraries and sequences of animated entities (kinds 1 and 2). A sequence is
// named "prefix action direction"; the natives store the words lower-cased, select the
// sequence they name and answer 0 when the library has it, -2 when it does not and -1 for
// an entity that is not animated. The library, the words and the sequence live in the
// entity.
#include <string>

#include "core/data_names.h"
#include "natives/native_call.h"
#include "natives/native_families.h"
#include "world/animate_entity.h"

namespace {

// The game loop ticks only entities whose interval is not 0.
constexpr int32_t AnimationStartMs = 20;

void StartWhenIdle(NbAnimateEntity& entity)
{
    if (entity.GetInterval() == 0)
        entity.Start(AnimationStartMs, false);
}

cell SelectionResult(bool found)
{
    return found ? 0 : -2;
}

} // namespace

// A file that cannot be opened keeps the library the entity had; the name is stored and
// the animation started all the same.
NB_NATIVE(AddAnimLibrary, 0)
{
    NbAnimateEntity* entity = call.Animate(1);
    if (!entity)
        return 0;
    entity->LibraryFileName = NormaliseDataName(call.String(2));
    entity->SetAnimLibrary(entity->LibraryFileName, false);
    StartWhenIdle(*entity);
    return 0;
}

// The empty name selects the current words again. The sequence is looked up by the whole
// lower-cased name, blanks and all, while the words are taken without the extra blanks.
NB_NATIVE(PrepareAnim, -1)
{
    NbAnimateEntity* entity = call.Animate(1);
    if (!entity)
        return call.Failure;
    std::string name = call.String(2);
    if (name.empty())
        name = entity->GetSequenceName();
    name = AsciiLower(name);
    entity->SetSequenceWords(name);
    if (!entity->SetSequence(name))
        return -2;
    StartWhenIdle(*entity);
    return 0;
}

// The word stays stored when the sequence is missing, so that a later change of another
// word can complete a valid name. These do not start the animation.
NB_NATIVE(ChangeDirection, -1)
{
    NbAnimateEntity* entity = call.Animate(1);
    if (!entity)
        return call.Failure;
    return SelectionResult(entity->ChangeDirection(AsciiLower(call.String(2))));
}

NB_NATIVE(ChangeAction, -1)
{
    NbAnimateEntity* entity = call.Animate(1);
    if (!entity)
        return call.Failure;
    return SelectionResult(entity->ChangeAction(AsciiLower(call.String(2))));
}

NB_NATIVE(ChangePrefix, -1)
{
    NbAnimateEntity* entity = call.Animate(1);
    if (!entity)
        return call.Failure;
    return SelectionResult(entity->ChangePrefix(AsciiLower(call.String(2))));
}

// The getters write the word unpacked, cut at the end of script memory, and answer the
// characters written. Only the prefix is lower-cased: a level file may store the other
// words in mixed case, and they come back as stored.
NB_NATIVE(GetAnimPrefixName, 0)
{
    const NbAnimateEntity* entity = call.Animate(1);
    if (!entity)
        return 0;
    return call.SetString(2, AsciiLower(entity->GetAnimPrefixName()));
}

NB_NATIVE(GetAnimDirection, 0)
{
    const NbAnimateEntity* entity = call.Animate(1);
    if (!entity)
        return 0;
    return call.SetString(2, entity->GetAnimDirection());
}

NB_NATIVE(GetAnimAction, 0)
{
    const NbAnimateEntity* entity = call.Animate(1);
    if (!entity)
        return 0;
    return call.SetString(2, entity->GetAnimAction());
}

const AMX_NATIVE_INFO NbAnimationNatives[] = {
    NB_NATIVE_ROW(AddAnimLibrary),
    NB_NATIVE_ROW(PrepareAnim),
    NB_NATIVE_ROW(ChangeDirection),
    NB_NATIVE_ROW(ChangeAction),
    NB_NATIVE_ROW(ChangePrefix),
    NB_NATIVE_ROW(GetAnimPrefixName),
    NB_NATIVE_ROW(GetAnimDirection),
    NB_NATIVE_ROW(GetAnimAction),
    NB_NATIVE_END,
};
