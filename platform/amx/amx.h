// The engine's abstract machine for compiled Small scripts (32-bit cells, file versions 6
// and 7): loading, running publics, natives, strings and heap cells for the host.
//
// A machine is an `AMX` value owned by the host. Reset one with `amx = AMX{}` (this also
// frees what a previous load allocated; never memset it: it owns its program), optionally
// install a debug hook and user data, then `amx_Init` it from the bytes of a script file. The
// machine copies what it needs: the file's buffer may be freed afterwards. Every pointer the
// machine hands out
// (`amx_GetAddr`, `amx_Allot`, native arguments) points into the machine's own memory
// and stays valid until the machine is cleaned up or reset.
//
// Not thread-safe: one machine is used from one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

using cell = int32_t;
using ucell = uint32_t;

// Results of every operation; 0 is success. Codes 1 to 12 end a run.
enum {
    AMX_ERR_NONE = 0,
    AMX_ERR_EXIT = 1, // the script's exit statement
    AMX_ERR_ASSERT = 2, // a failed assertion
    AMX_ERR_STACKERR = 3, // stack and heap collide, or the stack pointer was misplaced
    AMX_ERR_BOUNDS = 4, // array index out of bounds
    AMX_ERR_MEMACCESS = 5, // access outside the script's memory
    AMX_ERR_INVINSTR = 6, // invalid instruction
    AMX_ERR_STACKLOW = 7, // stack underflow
    AMX_ERR_HEAPLOW = 8, // heap underflow
    AMX_ERR_CALLBACK = 9, // call of a native index that does not exist
    AMX_ERR_NATIVE = 10, // a native failed
    AMX_ERR_DIVIDE = 11, // division by zero
    AMX_ERR_SLEEP = 12, // the script's sleep statement (runs are never continued)
    AMX_ERR_MEMORY = 16, // out of memory (heap full for amx_Allot, image too large)
    AMX_ERR_FORMAT = 17, // invalid or unsupported file
    AMX_ERR_VERSION = 18, // file needs a newer machine
    AMX_ERR_NOTFOUND = 19, // a native is unbound, or no public of that name
    AMX_ERR_INDEX = 20, // bad public index or entry point
    AMX_ERR_DEBUG = 21, // the debugger cannot run (answer of a hook that declines)
    AMX_ERR_INIT = 22, // machine not initialised, or initialised twice
    AMX_ERR_USERDATA = 23, // no user data under that tag / no free slot
    AMX_ERR_INIT_JIT = 24, // (no JIT here; never returned)
    AMX_ERR_PARAMS = 25, // bad arguments to an operation
    AMX_ERR_DOMAIN = 26, // a float native's result does not exist (log of 0)
    AMX_ERR_GENERAL = 27, // (unspecified error; never returned)
    AMX_ERR_BUDGET = 28, // ours: the step budget set with amx_SetStepBudget ran out
    AMX_ERR_INTERRUPT = 29, // ours: the host's poll function (amx_SetPoll) ended the run
};

// Header flags of a script file, as amx_Flags reports them.
enum : uint16_t {
    AMX_FLAG_CHAR16 = 0x0001, // 16-bit characters: refused
    AMX_FLAG_DEBUG = 0x0002, // the code carries symbolic debug instructions
    AMX_FLAG_COMPACT = 0x0004, // code and data are compact-encoded in the file
    AMX_FLAG_BYTEOPC = 0x0008, // one-byte opcodes / big-endian file: refused
    AMX_FLAG_NOCHECKS = 0x0010, // the compiler emitted no bounds checks (informational)
};

// The machine's own state flags (`AMX::flags`), not to be confused with header flags.
enum : int {
    AMX_FLAG_DEBUGGING = 0x0002, // the hook accepted the initial notification
    AMX_FLAG_BROWSE = 0x4000, // set while amx_Init walks the code
    AMX_FLAG_INITIALISED = 0x8000,
};

// Debug notifications: the value of `AMX::dbgcode` when the hook is called.
enum {
    AMX_DBG_INIT = 0, // once in amx_Init (browsing); answer 0 to receive the others
    AMX_DBG_FILE = 1, // browsing: curfile and dbgname (the file name)
    AMX_DBG_LINE = 2, // curline, curfile; at run time a non-zero answer ends the run
    AMX_DBG_SYMBOL = 3, // dbgaddr (frame-relative for locals), dbgparam = kind + 256 * class
    AMX_DBG_CLRSYM = 4, // locals below `stk` went out of scope
    AMX_DBG_CALL = 5, // dbgaddr = code address called
    AMX_DBG_RETURN = 6, // dbgparam = the returned value
    AMX_DBG_TERMINATE = 7, // dbgaddr = code address after the HALT, dbgparam = its code
    AMX_DBG_SRANGE = 8, // dbgaddr = dimension level, dbgparam = its size
    AMX_DBG_SYMTAG = 9, // dbgparam = tag of the last symbol
};

// Longest public or native name a loaded file may hold; name buffers need one more byte.
constexpr int AMX_NAME_MAX = 31;
// How many runs may be in progress at once on one thread, nested through natives (on one
// machine or several): a deeper amx_Exec answers AMX_ERR_STACKERR, so a script that
// recurses through a native cannot exhaust the host's own stack.
constexpr int AMX_NESTING_MAX = 256;
constexpr int AMX_USERDATA_SLOTS = 4;

struct AMX;

// A host function scripts can call. params[0] is the number of bytes of arguments
// (4 per argument), params[1] ... the arguments in declaration order. A native may read
// a few cells past what was passed without leaving the machine's memory, but should not
// rely on their values.
using AMX_NATIVE = cell (*)(AMX* amx, const cell* params);

// The debug hook reads the notification from the AMX fields and answers an error code.
using AMX_DEBUG = int (*)(AMX* amx);

struct AMX_NATIVE_INFO {
    const char* name;
    AMX_NATIVE func;
};

// The loaded program (code, tables, memory): private to the machine.
struct NbAmxProgram;
struct NbAmxProgramDeleter {
    void operator()(NbAmxProgram* program) const;
};

struct AMX {
    // Registers as the machine last saved them: while a native or the debug hook runs
    // they describe the suspended script; otherwise they hold their values between runs.
    // All are data addresses except `cip`, a code address.
    cell cip = 0;
    cell frm = 0;
    cell stk = 0;
    cell hea = 0;
    cell hlw = 0;
    cell stp = 0;
    cell pri = 0;
    cell alt = 0;
    int flags = 0; // AMX_FLAG_DEBUGGING, AMX_FLAG_BROWSE, AMX_FLAG_INITIALISED

    // Set by a native through amx_RaiseError; the run ends with it when the native returns.
    int error = 0;

    // Debugging: the hook and the fields of the notification in progress.
    AMX_DEBUG debug = nullptr;
    int dbgcode = 0;
    cell dbgaddr = 0; // the hook may change it; the machine does not read it back
    cell dbgparam = 0;
    const char* dbgname = nullptr; // zero-terminated, inside the loaded code, or null
    cell curline = 0;
    cell curfile = 0;

    // Host data: four (tag, pointer) slots, tag 0 = free. amx_Init leaves them alone.
    long usertags[AMX_USERDATA_SLOTS] = {};
    void* userdata[AMX_USERDATA_SLOTS] = {};

    std::unique_ptr<NbAmxProgram, NbAmxProgramDeleter> program;
};

// Loading. `image` holds `image_bytes` bytes of a script file from its header on (at
// least the header's size field). Answers 0, or: 22 already initialised, 17 malformed
// (any field, table, name or jump target inconsistent with the file), 18 unsupported
// version, 6 an invalid instruction in the code, 16 memory beyond what the machine
// allows. On failure nothing stays allocated.
int amx_Init(AMX* amx, const void* image, size_t image_bytes);
// Frees what amx_Init allocated and clears the initialised state; the hook and user data
// stay. Safe on a machine that was never initialised. Not while the machine runs (25).
int amx_Cleanup(AMX* amx);

// Binds every still-unbound native of the script whose name equals an entry's name
// (exact, case-sensitive); bound natives are never rebound. `number` entries, or -1 for
// "up to the entry whose name is null". Answers 19 while some native is still unbound.
int amx_Register(AMX* amx, const AMX_NATIVE_INFO* list, int number);

int amx_NumPublics(AMX* amx, int* number);
// Copies the name of public `index` (at most AMX_NAME_MAX characters and a zero byte).
int amx_GetPublic(AMX* amx, int index, char* funcname);
// Index of the public of that exact name; 19 (and INT_MAX) when there is none.
int amx_FindPublic(AMX* amx, const char* funcname, int* index);

// Runs public `index` (-1 = main) with `numparams` argument cells; writes `*retval`
// (when not null) only when the script halts. Re-entrant: a native may run another
// public of the same machine. Answers 22 uninitialised, 19 a native unbound (nothing
// runs in either case), 20 bad index, 3 no room for the arguments or nested deeper than
// AMX_NESTING_MAX, or the code that ended the run (a sleep ends it like any halt: 12).
// Stack, heap and every register are as before the call on every return, errors and
// exceptions thrown by natives included.
int amx_Exec(AMX* amx, cell* retval, int index, int numparams, ...);
int amx_Execv(AMX* amx, cell* retval, int index, int numparams, const cell params[]);

// Installs the debug hook (null = none: the machine then runs without notifications).
// Call before amx_Init: the hook decides there whether notifications are sent.
int amx_SetDebugHook(AMX* amx, AMX_DEBUG debug);
// The file's header flags (AMX_FLAG_DEBUG etc.); 17 when nothing is loaded.
int amx_Flags(AMX* amx, uint16_t* flags);

// Tag any non-zero number. Set replaces the pointer of that tag, or takes a free slot
// (23 when all four are taken); Get answers 23 and null when no slot has the tag.
int amx_SetUserData(AMX* amx, long tag, void* ptr);
int amx_GetUserData(AMX* amx, long tag, void** ptr);

// Host address of a script address that lies in the data, the heap in use or the stack
// in use; else 5 and null. The address must be a multiple of 4 (natives use the pointer
// as a cell); only that one cell is checked, not the ones after it.
int amx_GetAddr(AMX* amx, cell amx_addr, cell** phys_addr);

// Strings in script memory, packed or unpacked (a first cell above 0x00FFFFFF is
// packed). The host pointer must come from amx_GetAddr or amx_Allot on this machine:
// reading stops where the script's valid memory ends, and a write that would not fit
// there is refused whole (5, nothing written). `wide` must be 0 (25 otherwise).
int amx_StrLen(AMX* amx, const cell* cstring, int* length);
// Copies at most `size` - 1 characters and a terminating zero byte into `dest`.
int amx_GetString(AMX* amx, char* dest, const cell* source, int wide, size_t size);
// Writes `source` unpacked (one character per cell, then a zero cell) or packed
// (four per cell, first in the top byte, whole zero cell when the length is a multiple
// of 4). Characters are stored zero-extended (0 to 255).
int amx_SetString(AMX* amx, cell* dest, const char* source, int pack, int wide);

// Heap cells for the host (to pass strings or arrays to a public): 16 when fewer than
// 16 cells would stay free between heap and stack. Release gives back the cells from
// `amx_addr` on, and everything allotted after them.
int amx_Allot(AMX* amx, int cells, cell* amx_addr, cell** phys_addr);
int amx_Release(AMX* amx, cell amx_addr);

// For natives: the run ends with `error` once the native returns.
int amx_RaiseError(AMX* amx, int error);

// Byte order of file fields: no-ops on little-endian hosts, swaps in place otherwise.
uint16_t* amx_Align16(uint16_t* v);
uint32_t* amx_Align32(uint32_t* v);

// Ours: a step budget. With `steps` >= 0 every instruction executed from now on (nested
// runs included) takes one step, and a run that finds none left ends with
// AMX_ERR_BUDGET; a negative value removes the budget (the default, and the faster
// mode). Not while the machine runs (25). amx_GetStepBudget gives the steps left, -1
// without a budget.
int amx_SetStepBudget(AMX* amx, int64_t steps);
int64_t amx_GetStepBudget(AMX* amx);

// Ours: the host's look into long runs. A run counts a turn at each jump taken to its own
// address or before it, each call, computed jump and switch, and each run that a native
// starts inside it (so a loop or a recursion takes one each time round, and a jump
// forward never costs one); runs nested in a native's call count on with the run around
// them. After AMX_POLL_INTERVAL turns the machine calls `poll`: an answer other than 0
// ends the run at that instruction with that code, and each run around it ends the same
// way at its next turn unless `poll` then answers 0; a run that a native starts meanwhile
// calls `poll` first, and does not begin (amx_Exec answers the code) unless it answers 0.
// Every run the host starts has AMX_POLL_INTERVAL turns before the first call. A loop
// made of returns alone (which no compiler emits) takes no turns.
// One function for the whole process, null (no call) by default; set it while nothing runs.
using AMX_POLL = int (*)();
constexpr int AMX_POLL_INTERVAL = 1024;
void amx_SetPoll(AMX_POLL poll);

// The standard core and float natives (numargs, strlen, floatmul, ...), each ended by an
// entry with a null name, for amx_Register.
extern const AMX_NATIVE_INFO amx_CoreNatives[];
extern const AMX_NATIVE_INFO amx_FloatNatives[];
