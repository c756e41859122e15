// Fuzz seed: publics reached through the fuzz target's natives (nested runs, strings
// and heap cells handed over by the host), plus varargs and a switch.
native fuzz_nest(index, value);
native fuzz_string(const text[], dest[]);

public twice(x)
    return x * 2;

public deeper(x)
    return x <= 0 ? 0 : fuzz_nest(1, x - 1) + 1;

sum(...)
{
    new total = 0;
    for (new i = 0; i < numargs(); i++)
        total += getarg(i);
    return total;
}

main()
{
    new text[16];
    new packed[] = !"seed";
    fuzz_string(packed, text);
    new result = fuzz_nest(0, 21) + sum(1, 2, 3) + strlen(text);
    switch (result) {
        case 0 .. 10:
            result = 100 - result;
        case 50, 60:
            result++;
    }
    return result + fuzz_nest(1, 4);
}
