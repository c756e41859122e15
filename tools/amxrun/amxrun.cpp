// amxrun: loads a compiled script, runs its main with the core and float natives and
// prints "result=<value> error=<code>"; the exit status is 0 when the machine reported
// no error. With --disassemble it prints the decoded code instead of running it.
#include "platform/amx/amx.h"
#include "platform/amx/amx_disasm.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr std::streamsize kLargestFile = 64 << 20;

bool ReadFile(const char* path, std::vector<char>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad() && static_cast<std::streamsize>(bytes.size()) <= kLargestFile;
}

int Usage()
{
    std::fprintf(stderr, "usage: amxrun [--disassemble] FILE.amx\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool disassemble = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--disassemble") == 0)
            disassemble = true;
        else if (!path)
            path = argv[i];
        else
            return Usage();
    }
    if (!path)
        return Usage();

    std::vector<char> image;
    if (!ReadFile(path, image)) {
        std::fprintf(stderr, "amxrun: cannot read %s\n", path);
        return 2;
    }
    AMX amx;
    int error = amx_Init(&amx, image.data(), image.size());
    cell result = 0;
    if (error == AMX_ERR_NONE && disassemble) {
        std::fputs(NbAmxDisassemble(&amx).c_str(), stdout);
        return 0;
    }
    if (error == AMX_ERR_NONE) {
        amx_Register(&amx, amx_FloatNatives, -1);
        amx_Register(&amx, amx_CoreNatives, -1);
        error = amx_Exec(&amx, &result, -1, 0);
    }
    std::printf("result=%d error=%d\n", static_cast<int>(result), error);
    return error == AMX_ERR_NONE ? 0 : 1;
}
