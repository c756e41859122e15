// Calls and returns: naive Fibonacci and a recursive sum with several arguments.
fib(n)
    return n < 2 ? n : fib(n - 1) + fib(n - 2);

walk(depth, a, b)
{
    if (depth == 0)
        return a + b;
    return walk(depth - 1, b, a + 1) + walk(depth - 1, a, b - 1);
}

main()
    return fib(20) + walk(10, 1, 2);
