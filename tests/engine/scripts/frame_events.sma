/* Handlers of the render pass's events: each reports its kind and arguments. */
native record(kind, other, param, v1, v2, v3);

public begin_frame(other, param, v1, v2, v3)
{
    record(9, other, param, v1, v2, v3);
    return 0;
}

public before_render(other, param, v1, v2, v3)
{
    record(4, other, param, v1, v2, v3);
    return 0;
}

public after_render(other, param, v1, v2, v3)
{
    record(5, other, param, v1, v2, v3);
    return 0;
}

public end_frame(other, param, v1, v2, v3)
{
    record(6, other, param, v1, v2, v3);
    return 0;
}

main()
{
}
