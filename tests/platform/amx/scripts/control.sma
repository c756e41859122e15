// Control flow: sparse and dense switches, recursion, goto and loops.
public sw(x)
{
    switch (x) {
        case 0:
            return 100;
        case 1, 3:
            return 101;
        case 5 .. 7:
            return 102;
        case -2:
            return 103;
    }
    return -1;
}

public dense(x)
{
    switch (x) {
        case -1:
            return 9;
        case 0:
            return 10;
        case 1:
            return 11;
        case 2:
            return 12;
        case 3:
            return 13;
        default:
            return -1;
    }
    return -2;
}

fib(n)
    return n < 2 ? n : fib(n - 1) + fib(n - 2);

public pfib(n)
    return fib(n);

public loopgoto(n)
{
    new total = 0;
    new i = 0;
again:
    total += i;
    i++;
    if (i <= n)
        goto again;
    return total;
}

public loops(n)
{
    new total = 0;
    for (new i = 0; i < n; i++) {
        if (i % 3 == 0)
            continue;
        total += i;
    }
    new k = n;
    while (k > 0) {
        total += 1000;
        k -= 2;
        if (total > 100000)
            break;
    }
    do {
        total++;
    } while (total % 7 != 0);
    return total;
}

main()
    return fib(10);
