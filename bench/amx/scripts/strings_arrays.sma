// Mixed string and array work: building, measuring, copying and comparing strings,
// packed characters, two-dimensional arrays and a small sort.
new g_names[8][16];
new g_order[8];

copy(dest[], const source[], size)
{
    new i = 0;
    while (i < size - 1 && source[i] != 0) {
        dest[i] = source[i];
        i++;
    }
    dest[i] = 0;
    return i;
}

compare(const a[], const b[])
{
    new i = 0;
    while (a[i] != 0 && a[i] == b[i])
        i++;
    return a[i] - b[i];
}

main()
{
    new total = 0;
    new packed[] = !"packed characters";
    for (new round = 0; round < 20; round++) {
        copy(g_names[0], "walker", 16);
        copy(g_names[1], "apple", 16);
        copy(g_names[2], "zebra", 16);
        copy(g_names[3], "mango", 16);
        copy(g_names[4], "kiwi", 16);
        copy(g_names[5], "banana", 16);
        copy(g_names[6], "cherry", 16);
        copy(g_names[7], "date", 16);
        g_names[round % 8][0] = 'a' + round % 26;
        for (new i = 0; i < 8; i++)
            g_order[i] = i;
        for (new i = 1; i < 8; i++) {
            new j = i;
            while (j > 0 && compare(g_names[g_order[j - 1]], g_names[g_order[j]]) > 0) {
                new t = g_order[j];
                g_order[j] = g_order[j - 1];
                g_order[j - 1] = t;
                j--;
            }
        }
        for (new i = 0; i < 8; i++)
            total += g_order[i] * (i + 1) + strlen(g_names[i]);
        new buffer[24];
        buffer = "reverse me please";
        new length = strlen(buffer);
        for (new i = 0; i < length / 2; i++) {
            new c = buffer[i];
            buffer[i] = buffer[length - 1 - i];
            buffer[length - 1 - i] = c;
        }
        total += buffer[0] + packed{round % 17};
    }
    return total;
}
