/* The sound natives; floats arrive as their bits. */
public add_mixed()
    return AddSound("Sounds/Beep.WAV");

public add_lower()
    return AddSound("sounds/beep.wav");

public add_other()
    return AddSound("boop.wav");

public add_empty()
    return AddSound("");

public add_missing()
    return AddSound("missing.wav");

public add_junk()
    return AddSound("junk.wav");

public add_cut()
    return AddSound("sounds/cut.wav");

public play(sample, volume, pan, loop)
    return PlaySound(sample, Float:volume, Float:pan, Float:loop);

public play_empty()
    return PlaySound(AddSound(""), 1.0, 0.0, 0.0);

public props(sample, channel, volume, pan)
    return SetChannelProps(sample, channel, Float:volume, Float:pan) + 10;

public stop(sample, channel)
    return StopSound(sample, channel) + 10;

public music()
    return SetBckMusic("music/Theme.ogg", 7) * 100 + StartBckMusic() * 10 + StopBckMusic();
