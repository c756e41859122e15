// Integer arithmetic: floored division and remainder, shifts, comparisons, wrapping.
public divq(a, b)
    return a / b;

public divr(a, b)
    return a % b;

public shifts(x)
    return (x >> 1) + (x >>> 28) * 1000 + (x << 3);

// One digit per comparison, so a single result shows all six.
public compare(a, b)
{
    new r = 0;
    if (a < b) r += 1;
    if (a <= b) r += 10;
    if (a > b) r += 100;
    if (a >= b) r += 1000;
    if (a == b) r += 10000;
    if (a != b) r += 100000;
    return r;
}

public bits(a, b)
    return (a & b) + (a | b) * 100 + (a ^ b) * 10000 + (~a & 0xFF) * 1000000 + _:!b - (-a);

public wrap(a, b)
    return a * b + a - b;

public incdec(x)
{
    new y = x;
    y++;
    y++;
    y--;
    ++y;
    return y * 2 - x--;
}
