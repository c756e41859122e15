// Calls every event and script native the way the tests ask, and records what its
// handlers and timers receive.
native test_record(id, ...);
native test_answer(id);
native test_fault();

public timer(interval, oneshot)
    return StartTimer(interval, oneshot, "tick");

public handler(kind, entity, parameter)
    return AddCommandEvent(kind, "h", entity, parameter);

public missing()
    return StartTimer(10, 0, "nosuch") * 10 + AddCommandEvent(40, "nosuch", 0, 0);

public remove(value)
    return RemoveEvent(value, "tick") + RemoveEvent(value, "h") + 100;

public call(kind, parameter, target, maxdx, maxdy)
    return CallUserEvent(kind, parameter, 11, target, 22, 33, maxdx, maxdy) + 100;

public post(kind, parameter, target, maxdx, maxdy)
    return PostUserEvent(kind, parameter, 11, target, 22, 33, maxdx, maxdy) + 100;

public logtrace()
    return UserLogTrace(1, "text", 2.5) + 100;

public tick(ms)
{
    test_record(10, ms);
    return 0;
}

public h(other, param, v1, v2, v3)
{
    test_record(1, other, param, v1, v2, v3);
    if (test_answer(2) != 0)
        test_fault();
    return test_answer(1);
}
