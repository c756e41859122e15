// One array and nothing else in the data: the script's memory (with its empty heap) ends
// where the array ends.
native frame_run(...);

new tail[4];

main()
    return frame_run(tail);
