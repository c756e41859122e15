// Arguments as natives see them: strings packed and unpacked, arrays to write into, and
// references. Variadic arguments arrive by address, as strings and arrays do.
native frame_run(...);

public unpacked()
    return frame_run("Hello");

public packed()
    return frame_run(!"Hello");

public wide()
{
    new s[4] = { 0x141, 0x142, 0x1FF, 0 };
    return frame_run(s);
}

public empty()
    return frame_run("");

public localput()
{
    new buf[8];
    new written = frame_run(buf);
    return written * 1000 + buf[0];
}

public ref()
{
    new v = 5;
    frame_run(v);
    return v;
}
