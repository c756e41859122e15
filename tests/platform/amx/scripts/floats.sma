// Floats through the natives and the Float operators of our include folder.
public f_mul()
    return floatround(floatmul(1.5, 2.25) * 100.0);

public f_mix()
    return floatround((float(7) / 2.0 + 1.25 - 0.5) * 100.0);

public f_round(Float:v, m)
    return floatround(v, floatround_method:m);

public f_fract()
    return floatround(floatfract(-1.25) * 100.0);

public f_cmp()
    return floatcmp(1.0, 2.0) * 100 + floatcmp(2.0, 2.0) * 10 + floatcmp(3.0, 2.0);

public f_sqrt()
    return floatround(floatsqroot(2.0) * 1000.0);

public f_pow()
    return floatround(floatpower(2.0, 10.0));

public f_log10()
    return floatround(floatlog(1000.0));

public f_log2()
    return floatround(floatlog(8.0, 2.0));

public f_log0()
    return floatround(floatlog(0.0));

public f_trig()
    return floatround(floatsin(90.0, degrees) * 1000.0)
        + floatround(floatcos(180.0, degrees) * 100.0)
        + floatround(floattan(45.0, degrees) * 10.0)
        + floatround(floatsin(100.0, grades) * 10000.0);

public f_abs()
    return floatround(floatabs(-3.5) * 10.0);

public f_str1()
    return floatround(floatstr("3.25") * 4.0);

public f_str2()
    return floatround(floatstr("-0.5e1"));

public f_neg()
{
    new Float:x = 2.75;
    return floatround(-x * 4.0);
}

public Float:f_tenth()
    return 0.1;

// One digit per operator form: 111111111 when all hold.
public f_ops()
{
    new Float:a = 2.5;
    new r = 0;
    if (a > 2)
        r += 1;
    if (a < 3.0)
        r += 10;
    if (a == 2.5)
        r += 100;
    if (a != 2)
        r += 1000;
    if (3 > a)
        r += 10000;
    new Float:b = a * 2 + 1;
    if (b >= 6.0 && b <= 6)
        r += 100000;
    b = 1 - b;
    if (b == -5)
        r += 1000000;
    b = 10 / a;
    if (b == 4.0)
        r += 10000000;
    b++;
    if (!(b - 5.0))
        r += 100000000;
    return r;
}
