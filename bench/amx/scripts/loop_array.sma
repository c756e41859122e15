// A tight integer loop over a global array: loads, stores, index checks, arithmetic.
new g_cells[256];

main()
{
    new sum = 0;
    for (new round = 0; round < 40; round++) {
        for (new i = 0; i < 256; i++) {
            new value = g_cells[i] * 3 + (i ^ round);
            g_cells[i] = value & 0xFFFF;
            sum += value % 7;
        }
    }
    return sum;
}
