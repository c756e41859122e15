// Memory: global arrays of one and two dimensions, packed strings, statics, array copies.
new g_a[3] = {10, 20, 30};
new g_2[3][2] = {{1, 2}, {3, 4}, {5, 6}};
new g_packed[] = !"Hello";
new g_text[] = "World";

public rd(i)
    return g_a[i];

public wr(i, v)
{
    g_a[i] = v;
    return g_a[i];
}

public two(r, c)
    return g_2[r][c];

public chars(i)
    return g_packed{i};

public setchar(i, c)
{
    g_packed{i} = c;
    return g_packed[0];
}

public counter()
{
    static count = 0;
    count++;
    return count;
}

public lengths()
    return strlen(g_packed) * 100 + strlen(g_text) * 10 + strlen("");

public packing()
{
    new packed[4];
    new unpacked[8];
    strpack(packed, g_text);
    strunpack(unpacked, g_packed);
    return packed{4} * 1000 + unpacked[1] + strlen(packed) * 1000000;
}

public local2d(r)
{
    new grid[4][3];
    for (new i = 0; i < 4; i++)
        for (new j = 0; j < 3; j++)
            grid[i][j] = i * 10 + j;
    return grid[r][2];
}

// The last literal array of the data ends exactly where the heap starts.
public arrcopy()
{
    new a[4] = {9, ...};
    new b[4];
    b = a;
    new c[5] = {1, 2, ...};
    return b[0] * 1000 + b[3] * 100 + c[2] * 10 + c[4];
}
