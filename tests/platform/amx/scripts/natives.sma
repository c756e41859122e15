// Host natives the tests register: references, arrays, strings and nested calls.
native host_ref(&v);
native host_sum(const arr[], n);
native host_str(const s[]);
native host_put(dest[]);
native host_call(v);
native host_recurse(n);
native host_allot(v);
native host_fail();

public inner(x)
    return x + 1000;

public outer(v)
    return host_call(v) + 1;

public takestr(const s[])
    return s[0] * 100 + s[1];

public rec(n)
    return n <= 0 ? 0 : host_recurse(n - 1) + n;

public allot(v)
    return host_allot(v) + v;

public failing(v)
{
    host_fail();
    return v;
}

public broken(x)
    return 10 / x;

public strs()
{
    new v = 5;
    host_ref(v);
    new arr[4] = {1, 2, 3, 4};
    new sum = host_sum(arr, 4);
    new len1 = host_str(!"Hello");
    new len2 = host_str("World");
    new buf[8];
    host_put(buf);
    return v * 1000000 + sum * 1000 + len1 * 100 + len2 * 10 + buf[1] - 'a';
}
