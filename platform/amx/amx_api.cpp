// The host's operations on a loaded machine: natives, publics, user data, addresses,
// strings and heap cells. None of them touches memory outside the script's own.
#include "platform/amx/amx_internal.h"

#include <climits>

namespace {

NbAmxProgram* Loaded(AMX* amx)
{
    if (!amx || !(amx->flags & AMX_FLAG_INITIALISED))
        return nullptr;
    return amx->program.get();
}

// The span of valid script memory that holds the host pointer `p`: [address, end) in data
// addresses, where end is the top of the data-and-heap part or of the stack part.
// False when `p` is not a valid cell address of this machine.
bool FindSpan(AMX* amx, const void* p, ucell& address, ucell& end)
{
    NbAmxProgram* program = Loaded(amx);
    if (!program || !p)
        return false;
    const auto base = reinterpret_cast<uintptr_t>(program->Memory());
    const auto where = reinterpret_cast<uintptr_t>(p);
    // The subtraction only runs once where >= base, so it cannot wrap. A pointer at or past stp
    // lies outside script memory. Example: with base 0x1000, p 0x1010 gives address 16.
    if (where < base || where - base >= static_cast<ucell>(amx->stp))
        return false;
    address = static_cast<ucell>(where - base);
    // The address must be a whole cell and accepted by NbAmxIsValid against the current hea, stk
    // and stp (data, heap in use or stack in use). So a pointer into the gap between the heap top
    // and the stack is refused even though it lies below stp.
    if ((address & 3) || !NbAmxIsValid(address, amx->hea, amx->stk, amx->stp))
        return false;
    // end keeps a string walk from crossing that gap. Example: with hea 0x400, address 0x3F0 gets
    // end 0x400, so at most 4 cells are read.
    end = address < static_cast<ucell>(amx->hea) ? static_cast<ucell>(amx->hea)
                                                 : static_cast<ucell>(amx->stp);
    return true;
}

// Characters of a script string (at most `limit`), packed or unpacked, as bytes.
template <typename Sink>
size_t WalkString(const uint8_t* memory, ucell address, ucell end, size_t limit, Sink sink)
{
    // cells is the room left to end in whole cells. A caller passing address == end gets 0
    // characters.
    const size_t cells = (end - address) / 4;
    if (cells == 0)
        return 0;
    size_t count = 0;
    // A first cell above 0x00FFFFFF has a non-zero top byte, which marks the string as packed. A
    // first cell of 0 takes the unpacked branch and gives length 0 either way.
    if (static_cast<ucell>(NbAmxLoad(memory, address)) > 0x00FFFFFFu) {
        // Packed: four characters a cell, the first in the top byte.
        for (size_t i = 0; i < cells; ++i) {
            const auto value = static_cast<ucell>(NbAmxLoad(memory, address + 4 * ucell(i)));
            // Bytes are taken by shifting the cell value, so the order does not depend on the
            // host's byte order. Example: 0x41424300 yields 0x41, 0x42, 0x43 and then stops at the
            // zero byte.
            for (int shift = 24; shift >= 0; shift -= 8) {
                const auto c = static_cast<uint8_t>(value >> shift);
                // The limit counts characters, not cells. Reaching it stops the walk without any
                // terminator, which callers add themselves.
                if (c == 0 || count == limit)
                    return count;
                sink(c);
                ++count;
            }
        }
        return count;
    }
    // Unpacked strings give one character per cell, keeping only the low byte: a cell of 0x141
    // yields 0x41. The walk ends at a zero cell, the limit or the end of the span.
    for (size_t i = 0; i < cells && count < limit; ++i) {
        const cell value = NbAmxLoad(memory, address + 4 * ucell(i));
        if (value == 0)
            break;
        sink(static_cast<uint8_t>(value));
        ++count;
    }
    return count;
}

} // namespace

// Binds only natives that still lack a function, matching names exactly, so several lists can be
// registered in turn. Each binding lowers unbound. The answer is AMX_ERR_NOTFOUND while any native
// stays unbound, even if this list bound some. A null list only reports that state.
int amx_Register(AMX* amx, const AMX_NATIVE_INFO* list, int number)
{
    NbAmxProgram* program = Loaded(amx);
    if (!program)
        return AMX_ERR_INIT;
    if (list) {
        for (NbAmxNative& native : program->natives) {
            if (native.func)
                continue;
            // A negative number means the list runs until an entry with a null name; otherwise
            // exactly number entries are read.
            for (int i = 0; number < 0 ? list[i].name != nullptr : i < number; ++i) {
                if (list[i].name && list[i].func && native.name == list[i].name) {
                    native.func = list[i].func;
                    --program->unbound;
                    break;
                }
            }
        }
    }
    return program->unbound > 0 ? AMX_ERR_NOTFOUND : AMX_ERR_NONE;
}

int amx_NumPublics(AMX* amx, int* number)
{
    NbAmxProgram* program = Loaded(amx);
    // No program answers AMX_ERR_INIT before the null number is looked at; a loaded program with a
    // null number answers AMX_ERR_PARAMS.
    if (!program || !number)
        return program ? AMX_ERR_PARAMS : AMX_ERR_INIT;
    *number = static_cast<int>(program->publics.size());
    return AMX_ERR_NONE;
}

int amx_GetPublic(AMX* amx, int index, char* funcname)
{
    NbAmxProgram* program = Loaded(amx);
    if (!program)
        return AMX_ERR_INIT;
    if (!funcname)
        return AMX_ERR_PARAMS;
    if (index < 0 || static_cast<size_t>(index) >= program->publics.size())
        return AMX_ERR_INDEX;
    // The loader refused names longer than AMX_NAME_MAX.
    const std::string& name = program->publics[static_cast<size_t>(index)].name;
    // Copies size() + 1 bytes so the terminating NUL comes along; the caller's buffer must hold
    // the name plus one byte.
    std::memcpy(funcname, name.c_str(), name.size() + 1);
    return AMX_ERR_NONE;
}

int amx_FindPublic(AMX* amx, const char* funcname, int* index)
{
    NbAmxProgram* program = Loaded(amx);
    if (!program)
        return AMX_ERR_INIT;
    if (!funcname || !index)
        return AMX_ERR_PARAMS;
    // Linear search in index order, so with duplicate names the lowest index wins. A miss leaves
    // INT_MAX in *index.
    for (size_t i = 0; i < program->publics.size(); ++i) {
        if (program->publics[i].name == funcname) {
            *index = static_cast<int>(i);
            return AMX_ERR_NONE;
        }
    }
    *index = INT_MAX;
    return AMX_ERR_NOTFOUND;
}

// Needs no loaded program. A null hook makes NbAmxNotify answer AMX_ERR_DEBUG.
int amx_SetDebugHook(AMX* amx, AMX_DEBUG debug)
{
    if (!amx)
        return AMX_ERR_PARAMS;
    amx->debug = debug;
    return AMX_ERR_NONE;
}

int amx_Flags(AMX* amx, uint16_t* flags)
{
    if (!amx || !flags)
        return AMX_ERR_PARAMS;
    // Only a program is needed, not the initialised flag; without one the flags read 0.
    if (!amx->program) {
        *flags = 0;
        return AMX_ERR_FORMAT;
    }
    *flags = amx->program->flags;
    return AMX_ERR_NONE;
}

// Tag 0 marks a free slot, so it is refused as a key. The loop must scan every slot before using
// free_slot, because the tag may sit in a later slot than the first free one. A known tag is
// overwritten in place; a new one takes the lowest free slot, or AMX_ERR_USERDATA when none is
// left.
int amx_SetUserData(AMX* amx, long tag, void* ptr)
{
    if (!amx || tag == 0)
        return AMX_ERR_PARAMS;
    int free_slot = -1;
    for (int i = 0; i < AMX_USERDATA_SLOTS; ++i) {
        if (amx->usertags[i] == tag) {
            amx->userdata[i] = ptr;
            return AMX_ERR_NONE;
        }
        if (amx->usertags[i] == 0 && free_slot < 0)
            free_slot = i;
    }
    if (free_slot < 0)
        return AMX_ERR_USERDATA;
    amx->usertags[free_slot] = tag;
    amx->userdata[free_slot] = ptr;
    return AMX_ERR_NONE;
}

int amx_GetUserData(AMX* amx, long tag, void** ptr)
{
    if (!amx || !ptr)
        return AMX_ERR_PARAMS;
    for (int i = 0; i < AMX_USERDATA_SLOTS; ++i) {
        // Tag 0 never matches, even against free slots; a miss leaves *ptr null.
        if (tag != 0 && amx->usertags[i] == tag) {
            *ptr = amx->userdata[i];
            return AMX_ERR_NONE;
        }
    }
    *ptr = nullptr;
    return AMX_ERR_USERDATA;
}

// *phys_addr is cleared first, so every failure past the null check leaves it null. Example:
// amx_addr 0x104 gives Memory() + 0x104.
int amx_GetAddr(AMX* amx, cell amx_addr, cell** phys_addr)
{
    if (!phys_addr)
        return AMX_ERR_PARAMS;
    *phys_addr = nullptr;
    NbAmxProgram* program = Loaded(amx);
    // Natives dereference the pointer as a cell: an address inside a cell is refused
    // rather than handed out misaligned (compiled scripts only pass whole cells).
    if (!program || (amx_addr & 3)
        || !NbAmxIsValid(static_cast<ucell>(amx_addr), amx->hea, amx->stk, amx->stp))
        return AMX_ERR_MEMACCESS;
    *phys_addr = reinterpret_cast<cell*>(program->Memory() + amx_addr);
    return AMX_ERR_NONE;
}

// length is zeroed before the other checks so failures leave 0. SIZE_MAX means only the span
// bounds the count.
int amx_StrLen(AMX* amx, const cell* cstring, int* length)
{
    if (!length)
        return AMX_ERR_PARAMS;
    *length = 0;
    if (!cstring)
        return AMX_ERR_PARAMS;
    ucell address, end;
    if (!FindSpan(amx, cstring, address, end))
        return AMX_ERR_MEMACCESS;
    *length = static_cast<int>(
        WalkString(amx->program->Memory(), address, end, SIZE_MAX, [](uint8_t) {}));
    return AMX_ERR_NONE;
}

int amx_GetString(AMX* amx, char* dest, const cell* source, int wide, size_t size)
{
    if (!dest || size == 0)
        return AMX_ERR_PARAMS;
    // dest is emptied before the remaining checks, so every later failure, a refused wide string
    // included, leaves an empty string.
    dest[0] = '\0';
    if (!source || wide != 0)
        return AMX_ERR_PARAMS;
    ucell address, end;
    if (!FindSpan(amx, source, address, end))
        return AMX_ERR_MEMACCESS;
    char* out = dest;
    // size - 1 keeps room for the terminator. Example: size 4 and a script string "hello" give
    // "hel".
    WalkString(amx->program->Memory(), address, end, size - 1,
        [&out](uint8_t c) { *out++ = static_cast<char>(c); });
    *out = '\0';
    return AMX_ERR_NONE;
}

int amx_SetString(AMX* amx, cell* dest, const char* source, int pack, int wide)
{
    if (!dest || !source || wide != 0)
        return AMX_ERR_PARAMS;
    ucell address, end;
    if (!FindSpan(amx, dest, address, end))
        return AMX_ERR_MEMACCESS;
    const size_t length = std::strlen(source);
    // Packed needs length / 4 + 1 cells, so "abcd" takes 2 cells, the second all zero as
    // terminator; unpacked needs length + 1. Nothing is written when the string does not fit
    // before end.
    const size_t cells = pack ? length / 4 + 1 : length + 1;
    if (cells > (end - address) / 4)
        return AMX_ERR_MEMACCESS;
    uint8_t* const memory = amx->program->Memory();
    const auto* text = reinterpret_cast<const uint8_t*>(source);
    for (size_t i = 0; i < cells; ++i) {
        ucell value = 0;
        // The first character goes in the top byte, the same order WalkString reads, so packed
        // text round-trips.
        if (pack) {
            for (size_t k = 0; k < 4; ++k) {
                const size_t at = 4 * i + k;
                if (at < length)
                    value |= ucell(text[at]) << (24 - 8 * k);
            }
        } else if (i < length) {
            // Cell i holds byte i; the last cell (i == length) stays 0 as the terminator.
            value = text[i];
        }
        NbAmxStore(memory, address + 4 * static_cast<ucell>(i), static_cast<cell>(value));
    }
    return AMX_ERR_NONE;
}

// Takes cells * 4 bytes at hea and returns the old hea as the block's address. At least
// kNbAmxStackMargin bytes must stay between the new heap top and stk; the 64-bit sum keeps large
// counts from wrapping. Zero cells return the current hea without moving it.
int amx_Allot(AMX* amx, int cells, cell* amx_addr, cell** phys_addr)
{
    NbAmxProgram* program = Loaded(amx);
    if (!program)
        return AMX_ERR_INIT;
    if (cells < 0 || !amx_addr || !phys_addr)
        return AMX_ERR_PARAMS;
    if (int64_t(amx->stk) - amx->hea - int64_t(cells) * 4 < kNbAmxStackMargin)
        return AMX_ERR_MEMORY;
    *amx_addr = amx->hea;
    *phys_addr = reinterpret_cast<cell*>(program->Memory() + amx->hea);
    amx->hea += cells * 4;
    return AMX_ERR_NONE;
}

// Lowers hea to amx_addr but never raises it and never goes below hlw. Releasing a block also
// drops every block allotted after it. Example: with hea 0x500, releasing 0x480 sets hea to 0x480;
// releasing 0x600 changes nothing.
int amx_Release(AMX* amx, cell amx_addr)
{
    if (!Loaded(amx))
        return AMX_ERR_INIT;
    if (amx_addr & 3)
        return AMX_ERR_PARAMS;
    if (amx->hea > amx_addr)
        amx->hea = amx_addr < amx->hlw ? amx->hlw : amx_addr;
    return AMX_ERR_NONE;
}

int amx_RaiseError(AMX* amx, int error)
{
    if (!amx)
        return AMX_ERR_PARAMS;
    // AMX_ERR_NONE never clears an earlier error; a later non-zero error replaces it. CallNative
    // reads the field once the native returns.
    if (error != AMX_ERR_NONE)
        amx->error = error;
    return AMX_ERR_NONE;
}

// Converts in place between little-endian and host order; on little-endian hosts the value is left
// as is.
uint16_t* amx_Align16(uint16_t* v)
{
    if constexpr (std::endian::native == std::endian::big)
        *v = static_cast<uint16_t>(*v >> 8 | *v << 8);
    return v;
}

uint32_t* amx_Align32(uint32_t* v)
{
    // Example: 0x11223344 becomes 0x44332211 on a big-endian host.
    if constexpr (std::endian::native == std::endian::big)
        *v = (*v >> 24) | ((*v >> 8) & 0xFF00u) | ((*v << 8) & 0xFF0000u) | (*v << 24);
    return v;
}
