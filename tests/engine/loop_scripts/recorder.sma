/* Records its main and every level and input event it receives:
   test_record(kind, parameter, value1, value2, value3); main records kind 0. */
native test_record(id, ...);

main()
{
    test_record(0);
    AddCommandEvent(NBEVENT_ONSTARTLEVEL, "OnStartLevel", 0, 0);
    AddCommandEvent(NBEVENT_ONSTOPLEVEL, "OnStopLevel", 0, 0);
    AddCommandEvent(NBEVENT_ONBUTTONDOWN, "OnButtonDown", 0, 0);
    AddCommandEvent(NBEVENT_ONBUTTONUP, "OnButtonUp", 0, 0);
    AddCommandEvent(NBEVENT_ONDIRECTION, "OnDirection", 0, 0);
    AddCommandEvent(NBEVENT_ONKEYDOWN, "OnKeyDown", 0, 0);
    AddCommandEvent(NBEVENT_ONKEYUP, "OnKeyUp", 0, 0);
}

public OnStartLevel(other, param, v1, v2, v3)
{
    test_record(NBEVENT_ONSTARTLEVEL, param, v1, v2, v3);
}

public OnStopLevel(other, param, v1, v2, v3)
{
    test_record(NBEVENT_ONSTOPLEVEL, param, v1, v2, v3);
}

public OnButtonDown(other, param, v1, v2, v3)
{
    test_record(NBEVENT_ONBUTTONDOWN, param, v1, v2, v3);
}

public OnButtonUp(other, param, v1, v2, v3)
{
    test_record(NBEVENT_ONBUTTONUP, param, v1, v2, v3);
}

public OnDirection(other, param, v1, v2, v3)
{
    test_record(NBEVENT_ONDIRECTION, param, v1, v2, v3);
}

public OnKeyDown(other, param, v1, v2, v3)
{
    test_record(NBEVENT_ONKEYDOWN, param, v1, v2, v3);
}

public OnKeyUp(other, param, v1, v2, v3)
{
    test_record(NBEVENT_ONKEYUP, param, v1, v2, v3);
}
