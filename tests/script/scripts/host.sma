// The host's calls: main, publics with and without their argument, faults raised by
// natives, machine errors.
native test_fault();
native test_framed_fault();
native test_mark();

main()
    return 42;

public args(a)
    return numargs() == 0 ? -1 : 1000 + a;

public five(a, b, c, d, e)
    return a * 10000 + b * 1000 + c * 100 + d * 10 + e + numargs() * 100000;

public faulty()
{
    test_fault();
    return 7;
}

public framed()
{
    new answer = test_framed_fault();
    return answer * 10 + 3;
}

public divide(x)
    return 10 / x;

public outside(i)
{
    new values[2] = { 3, 4 };
    return values[i];
}

public marked()
    return test_mark();

native test_record(id, ...);

public recorded(a)
{
    test_record(1, a);
    return a + 1;
}

// Loops: one of `n` turns that ends, one that never does.
public count(n)
{
    new i = 0;
    while (i < n)
        i++;
    return i;
}

public spin()
{
    new i = 0;
    for (;;)
        i++;
    return i;
}
