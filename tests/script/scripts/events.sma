// Handlers and timers the delivery tests register from the host: each records its call
// and answers what the test asks.
native test_record(id, ...);
native test_answer(id);

public h1(other, param, v1, v2, v3)
{
    test_record(1, other, param, v1, v2, v3);
    return test_answer(1);
}

public h2(other, param, v1, v2, v3)
{
    test_record(2, other, param, v1, v2, v3);
    return test_answer(2);
}

public h3(other, param, v1, v2, v3)
{
    test_record(3, other, param, v1, v2, v3);
    return test_answer(3);
}

public tick(ms)
{
    test_record(10, ms);
    return 0;
}

public tock(ms)
{
    test_record(11, ms);
    return 0;
}
