/* The level and game-state natives one by one, each public answering what the native
   answers (plus 10 where the native always answers 0). */
native test_record(id, ...);

public fadein(ms)
    return SetFadeinTime(ms) + 10;

public fadeout(ms)
    return SetFadeoutTime(ms) + 10;

public timeout(ms)
    return SetTimeOutTime(ms) + 10;

public fade(on)
    return SetFade(on) + 10;

public exit_program()
    return ExitProgram();

public paused()
    return IsPaused();

public system()
    return LoadSystem() + SaveSystem() + 10;

public set_difficulty(difficulty)
    return SetDifficulty(difficulty);

public get_difficulty()
    return GetDifficulty();

public choose_of_three()
    return UseDValue(10, 20, 30);

public choose_of_ten()
    return UseDValue(1, 2, 3, 4, 5, 6, 7, 8, 9, 10);

/* 1.5, a signalling NaN (which any conversion would quieten) and -0.0. */
public choose_float()
    return _:UseDFValue(1.5, Float:0x7FA00001, -0.0);

public get_pad(slot)
    return GetGamePadRedefinitions(slot);

public set_pad(slot, keycode)
    return SetGamePadRedefinitions(slot, keycode);

public transparency(bits)
{
    SetGameTransparency(Float:bits);
    return _:GetGameTransparency();
}

public transparency_time(ms)
{
    SetGameTransparencyFadeTime(ms);
    return GetGameTransparencyFadeTime();
}

/* Records the first characters and the closing zero of the name read back. */
public language()
{
    new name[10];
    SetLanguage("German");
    new length = GetLanguage(name);
    test_record(1, name[0], name[5], name[6]);
    return length;
}
