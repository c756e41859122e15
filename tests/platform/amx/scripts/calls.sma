// Calls and the stack: arguments, variadic functions, references, defaults, recursion.
public h2(a, b)
    return a * 10 + b;

vsum(...)
{
    new total = 0;
    for (new i = 0; i < numargs(); i++)
        total += getarg(i);
    return total;
}

public pvsum()
    return vsum(1, 2, 3, 40);

// Variadic arguments arrive as addresses: setarg writes the caller's variables.
setall(...)
{
    for (new i = 0; i < numargs(); i++)
        setarg(i, 0, (i + 1) * 7);
}

public psetarg()
{
    new a = 1, b = 2, c = 3;
    setall(a, b, c);
    return a + b * 100 + c * 10000;
}

// getarg with an index reads a cell of an array argument.
second(...)
    return getarg(0, 1) * 10 + getarg(1, 2);

public pgetarray()
{
    new x[3] = {4, 5, 6};
    new y[3] = {7, 8, 9};
    return second(x, y);
}

triple(&v)
    v *= 3;

public refs()
{
    new v = 5;
    triple(v);
    triple(v);
    return v;
}

adds(a, b = 5, c = 100)
    return a + b + c;

public defaults()
    return adds(1) * 10000 + adds(1, 2, 3);

public deep(n)
    return n <= 0 ? 0 : 1 + deep(n - 1);

public hs()
    return heapspace();

public count(...)
    return numargs();
