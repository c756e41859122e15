// Sounds and background music. Sample handles and channels from scripts go to the sound
// engine, which checks them before use: a bad or stale one changes nothing.
#include <string>

#include "core/data_names.h"
#include "engine/engine.h"
#include "natives/native_call.h"
#include "natives/native_families.h"
#include "sound/sound_engine.h"

// A sample of the level: loaded once per (lower-cased) name until the level stops. The
// empty name names no file: -1, as for a file that cannot be loaded, so that no handle of
// another sound comes back.
NB_NATIVE(AddSound, 0)
{
    const std::string name = AsciiLower(call.String(1));
    if (name.empty())
        return -1;
    return GetSoundEngine().LoadSound(name);
}

// Volume 0..1 and pan -1..1 are clamped by the sound engine; any loop value but 0.0 loops
// (a NaN too).
NB_NATIVE(PlaySound, 0)
{
    const bool loop = !(call.Float(4) == 0.0f);
    return GetSoundEngine().PlaySample(call.Int(1), call.Float(2), call.Float(3), loop);
}

// Sample first, then channel: a channel that meanwhile plays another sample is left alone.
NB_NATIVE(StopSound, 0)
{
    GetSoundEngine().StopChannel(call.Int(1), call.Int(2));
    return 0;
}

// Not clamped here: a volume of 2.0 asks for 510, which the audio layer holds at 255.
NB_NATIVE(SetChannelProps, 0)
{
    GetSoundEngine().SetChannelVolumePan(call.Int(1), call.Int(2), call.Float(3), call.Float(4));
    return 0;
}

// The record is kept with the level; nothing plays it, and the three answer -1.
NB_NATIVE(SetBckMusic, -1)
{
    const std::string fileName = call.String(1);
    if (NbEngine* engine = call.Engine())
        engine->SetBckMusic(fileName, call.Int(2));
    return -1;
}

NB_NATIVE(StartBckMusic, -1)
{
    if (NbEngine* engine = call.Engine())
        engine->StartBckMusic();
    return -1;
}

NB_NATIVE(StopBckMusic, -1)
{
    if (NbEngine* engine = call.Engine())
        engine->StopBckMusic();
    return -1;
}

const AMX_NATIVE_INFO NbSoundNatives[] = {
    NB_NATIVE_ROW(AddSound),
    NB_NATIVE_ROW(PlaySound),
    NB_NATIVE_ROW(StopSound),
    NB_NATIVE_ROW(SetChannelProps),
    NB_NATIVE_ROW(SetBckMusic),
    NB_NATIVE_ROW(StartBckMusic),
    NB_NATIVE_ROW(StopBckMusic),
    NB_NATIVE_END,
};
