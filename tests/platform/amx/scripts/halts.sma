// Ways a run ends: exit, sleep, divide by zero, a deep recursion.
public quit(x)
{
    if (x == 1)
        exit;
    if (x == 2)
        sleep 7;
    if (x == 3)
        exit 55;
    return x;
}

public divzero(x)
    return 10 / x;

public modzero(x)
    return 10 % x;
