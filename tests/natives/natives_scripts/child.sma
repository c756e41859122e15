// The script SetEntityScript gives: its main registers two handlers; the first gives the
// entity named by value1 a new script when the parameter is 99.
native test_record(id, ...);
native test_answer(id);

main()
{
    test_record(20);
    AddCommandEvent(40, "h", 0, 0);
    AddCommandEvent(40, "h2", 0, 0);
    return 31;
}

public h(other, param, v1, v2, v3)
{
    test_record(1, other, param, v1, v2, v3);
    if (param == 99)
        SetEntityScript(v1, "child.amx");
    return test_answer(1);
}

public h2(other, param, v1, v2, v3)
{
    test_record(2, other, param, v1, v2, v3);
    return 0;
}
