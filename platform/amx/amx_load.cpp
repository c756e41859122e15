// Loading a script file: every header field, table, name and instruction is checked
// against the bytes given before anything is used, then the code is decoded once into
// threaded slots with jump targets resolved, and the memory image is built.
#include "platform/amx/amx_internal.h"

#include <algorithm>
#include <new>

namespace {

constexpr uint16_t kMagic = 0xF1E0;
constexpr int kMaxFileVersion = 7;
constexpr int kMinFileVersion = 6;
constexpr int kMaxMachineVersion = 7;
// The version 6 header stops before the name table field.
constexpr int32_t kHeaderBytesV6 = 52;
constexpr int32_t kHeaderBytesV7 = 56;
// Table records: address + name offset (with a name table), or address + inline name.
constexpr int kRecordWithNameTable = 8;
constexpr int kRecordWithInlineName = 24;
constexpr int kInlineNameBytes = 20;

uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

int32_t ReadI32(const uint8_t* p)
{
    return static_cast<int32_t>(
        uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

struct Header {
    int32_t size;
    uint16_t magic;
    uint8_t file_version;
    uint8_t amx_version;
    uint16_t flags;
    int16_t defsize;
    int32_t cod, dat, hea, stp, cip;
    int32_t publics, natives, libraries, pubvars, tags, nametable;
};

class Loader {
public:
    Loader(const uint8_t* image, size_t bytes)
        : Image(image)
        , Bytes(bytes)
    {
    }

    int Load(NbAmxProgram& program);

private:
    int ReadHeader();
    int ReadName(int32_t record, std::string& name) const;
    int ReadTable(int32_t begin, int32_t end, std::vector<NbAmxNamedValue>& records) const;
    int ReadCells(std::vector<cell>& cells) const;
    int WalkCode(NbAmxProgram& program) const;
    int CheckTargets(NbAmxProgram& program) const;
    void DecodeSlots(NbAmxProgram& program) const;

    const uint8_t* Image;
    size_t Bytes;
    Header H {};
    int32_t TagsEnd = 0;
    cell Stp = 0; // data address of the top of the stack (the sentinel cell)
};

int Loader::ReadHeader()
{
    if (Bytes < 8)
        return AMX_ERR_FORMAT;
    H.size = ReadI32(Image);
    H.magic = ReadU16(Image + 4);
    H.file_version = Image[6];
    H.amx_version = Image[7];
    if (H.magic != kMagic)
        return AMX_ERR_FORMAT;
    if (H.file_version < kMinFileVersion || H.file_version > kMaxFileVersion
        || H.amx_version > kMaxMachineVersion)
        return AMX_ERR_VERSION;
    const int32_t header_bytes = H.file_version == 6 ? kHeaderBytesV6 : kHeaderBytesV7;
    if (Bytes < static_cast<size_t>(header_bytes))
        return AMX_ERR_FORMAT;
    H.flags = ReadU16(Image + 8);
    H.defsize = static_cast<int16_t>(ReadU16(Image + 10));
    H.cod = ReadI32(Image + 12);
    H.dat = ReadI32(Image + 16);
    H.hea = ReadI32(Image + 20);
    H.stp = ReadI32(Image + 24);
    H.cip = ReadI32(Image + 28);
    H.publics = ReadI32(Image + 32);
    H.natives = ReadI32(Image + 36);
    H.libraries = ReadI32(Image + 40);
    H.pubvars = ReadI32(Image + 44);
    H.tags = ReadI32(Image + 48);
    H.nametable = H.file_version == 6 ? H.cod : ReadI32(Image + 52);

    if (H.defsize != kRecordWithNameTable && H.defsize != kRecordWithInlineName)
        return AMX_ERR_FORMAT;
    // Names in a table of their own need the version 7 header that locates it.
    if (H.defsize == kRecordWithNameTable && H.file_version == 6)
        return AMX_ERR_FORMAT;
    if (H.flags & (AMX_FLAG_CHAR16 | AMX_FLAG_BYTEOPC))
        return AMX_ERR_FORMAT;
    if (H.stp <= 0)
        return AMX_ERR_FORMAT;

    const int32_t order[] = { header_bytes, H.publics, H.natives, H.libraries, H.pubvars, H.tags,
        H.nametable, H.cod, H.dat, H.hea, H.stp };
    if (!std::is_sorted(std::begin(order), std::end(order)))
        return AMX_ERR_FORMAT;
    if ((H.cod | H.dat | H.hea | H.stp) & 3)
        return AMX_ERR_FORMAT;
    if (H.size < header_bytes || static_cast<size_t>(H.size) > Bytes || H.size > H.stp)
        return AMX_ERR_FORMAT;
    if (H.flags & AMX_FLAG_COMPACT) {
        if (H.cod > H.size)
            return AMX_ERR_FORMAT;
    } else if (H.hea > H.size) {
        return AMX_ERR_FORMAT;
    }
    // The sentinel cell at the top of the stack must not overlap the data.
    if (int64_t(H.stp) - H.hea < 4)
        return AMX_ERR_FORMAT;
    if (int64_t(H.stp) - H.dat > kNbAmxMaxMemory)
        return AMX_ERR_MEMORY;

    TagsEnd = H.file_version == 6 ? H.cod : H.nametable;
    if (H.defsize == kRecordWithNameTable) {
        if (int64_t(H.nametable) + 2 > H.cod)
            return AMX_ERR_FORMAT;
        if (ReadU16(Image + H.nametable) > AMX_NAME_MAX)
            return AMX_ERR_FORMAT;
    }
    const std::pair<int32_t, int32_t> tables[]
        = { { H.publics, H.natives }, { H.natives, H.libraries }, { H.libraries, H.pubvars },
              { H.pubvars, H.tags }, { H.tags, TagsEnd } };
    for (auto [begin, end] : tables) {
        if ((end - begin) % H.defsize != 0)
            return AMX_ERR_FORMAT;
    }
    Stp = H.stp - H.dat - 4;
    return AMX_ERR_NONE;
}

// The name of the table record at file offset `record`: a zero-terminated string of at
// most AMX_NAME_MAX bytes, in the name table or inline.
int Loader::ReadName(int32_t record, std::string& name) const
{
    const uint8_t* begin;
    size_t room;
    if (H.defsize == kRecordWithNameTable) {
        const int32_t offset = ReadI32(Image + record + 4);
        if (offset < H.nametable + 2 || offset >= H.cod)
            return AMX_ERR_FORMAT;
        begin = Image + offset;
        room = static_cast<size_t>(H.cod - offset);
    } else {
        begin = Image + record + 4;
        room = kInlineNameBytes;
    }
    room = std::min<size_t>(room, AMX_NAME_MAX + 1);
    const uint8_t* end = std::find(begin, begin + room, 0);
    if (end == begin + room)
        return AMX_ERR_FORMAT;
    name.assign(reinterpret_cast<const char*>(begin), end - begin);
    return AMX_ERR_NONE;
}

int Loader::ReadTable(int32_t begin, int32_t end, std::vector<NbAmxNamedValue>& records) const
{
    for (int32_t record = begin; record < end; record += H.defsize) {
        NbAmxNamedValue value { std::string(), ReadI32(Image + record) };
        if (int error = ReadName(record, value.name))
            return error;
        records.push_back(std::move(value));
    }
    return AMX_ERR_NONE;
}

// Code and data cells from `cod` to `hea`, expanding the compact encoding: each cell is
// stored as 7-bit groups, most significant first, bit 0x80 on every byte but the last,
// the first byte's bit 0x40 giving the sign.
int Loader::ReadCells(std::vector<cell>& cells) const
{
    const size_t count = static_cast<size_t>(H.hea - H.cod) / 4;
    if (!(H.flags & AMX_FLAG_COMPACT)) {
        cells.resize(count);
        for (size_t i = 0; i < count; ++i)
            cells[i] = ReadI32(Image + H.cod + 4 * i);
        return AMX_ERR_NONE;
    }
    // Every cell takes at least one byte: bound the expansion by the bytes present.
    if (count > static_cast<size_t>(H.size - H.cod))
        return AMX_ERR_FORMAT;
    cells.resize(count);
    size_t position = static_cast<size_t>(H.cod);
    const size_t end = static_cast<size_t>(H.size);
    size_t produced = 0;
    while (position < end) {
        if (produced == count)
            return AMX_ERR_FORMAT;
        uint32_t value = (Image[position] & 0x40) ? 0xFFFFFFFFu : 0u;
        for (;;) {
            if (position == end)
                return AMX_ERR_FORMAT;
            const uint8_t byte = Image[position++];
            value = (value << 7) | (byte & 0x7F);
            if (!(byte & 0x80))
                break;
        }
        cells[produced++] = static_cast<cell>(value);
    }
    return produced == count ? AMX_ERR_NONE : AMX_ERR_FORMAT;
}

// First pass over the code: every opcode valid, every instruction complete, the
// variable-length ones well formed. Marks where instructions start.
int Loader::WalkCode(NbAmxProgram& program) const
{
    const std::vector<cell>& code = program.code;
    const size_t cells = code.size();
    program.ops.assign(cells + 1, kNbAmxNotInstruction);
    size_t i = 0;
    while (i < cells) {
        const cell op = code[i];
        // Opcode 0 is never valid; SYSREQ.D would need a host address in a 32-bit cell.
        if (op <= NB_OP_NONE || op >= NB_OP_COUNT || op == NB_OP_SYSREQ_D)
            return AMX_ERR_INVINSTR;
        const NbAmxOpcodeInfo& info = kNbAmxOpcodes[op];
        int64_t length = 1 + info.operands;
        if (info.kind == NbAmxOperand::CaseTable) {
            if (i + 1 >= cells || code[i + 1] < 0)
                return AMX_ERR_FORMAT;
            length = 3 + 2 * int64_t(code[i + 1]);
        } else if (info.kind == NbAmxOperand::Named) {
            // A byte count, then the fields (one cell for FILE, two for SYMBOL) and a
            // zero-padded name of at least one cell.
            const int64_t fields = op == NB_OP_FILE ? 4 : 8;
            if (i + 1 >= cells)
                return AMX_ERR_FORMAT;
            const cell bytes = code[i + 1];
            if (bytes < fields + 4 || bytes % 4 != 0)
                return AMX_ERR_FORMAT;
            length = 2 + bytes / 4;
            if (int64_t(i) + length > int64_t(cells))
                return AMX_ERR_FORMAT;
            const auto* name = reinterpret_cast<const uint8_t*>(&code[i + 2 + fields / 4]);
            const auto* name_end = reinterpret_cast<const uint8_t*>(&code[0] + i + length);
            if (std::find(name, name_end, 0) == name_end)
                return AMX_ERR_FORMAT;
        }
        if (int64_t(i) + length > int64_t(cells))
            return AMX_ERR_FORMAT;
        program.ops[i] = static_cast<uint8_t>(op);
        i += static_cast<size_t>(length);
    }
    program.ops[cells] = NB_XOP_END;
    return AMX_ERR_NONE;
}

// Second pass: every static code target is the start of an instruction, every switch
// names a case table, and operands that can be judged once are replaced by variants.
int Loader::CheckTargets(NbAmxProgram& program) const
{
    const std::vector<cell>& code = program.code;
    const auto is_instruction = [&](int64_t address) {
        return address >= 0 && address <= UINT32_MAX && program.IsInstruction(ucell(address));
    };
    for (size_t i = 0; i < code.size(); ++i) {
        const uint8_t op = program.ops[i];
        if (op == kNbAmxNotInstruction)
            continue;
        switch (kNbAmxOpcodes[op].kind) {
        case NbAmxOperand::Code:
            if (!is_instruction(code[i + 1]))
                return AMX_ERR_FORMAT;
            if ((op == NB_OP_JUMP || (op >= NB_OP_JZER && op <= NB_OP_JSGEQ))
                && ucell(code[i + 1]) <= i * 4)
                program.ops[i]
                    = op == NB_OP_JUMP ? NB_XOP_BACK_JUMP : NB_XOP_BACK_JZER + (op - NB_OP_JZER);
            if (op == NB_OP_SWITCH) {
                const size_t table = ucell(code[i + 1]) / 4;
                if (program.ops[table] != NB_OP_CASETBL)
                    return AMX_ERR_FORMAT;
                // Consecutive values, in order: the switch becomes one indexed jump.
                const cell records = code[table + 1];
                bool dense = records > 0;
                for (cell k = 1; dense && k < records; ++k)
                    dense = int64_t(code[table + 3 + 2 * k]) == int64_t(code[table + 3]) + k;
                if (dense)
                    program.ops[i] = NB_XOP_SWITCH_DENSE;
            }
            break;
        case NbAmxOperand::Relative:
            if (!is_instruction(int64_t(i + 2) * 4 + code[i + 1]))
                return AMX_ERR_FORMAT;
            if (int64_t(i + 2) * 4 + code[i + 1] <= int64_t(i) * 4)
                program.ops[i] = NB_XOP_BACK_JUMP;
            break;
        case NbAmxOperand::CaseTable:
            if (!is_instruction(code[i + 2]))
                return AMX_ERR_FORMAT;
            for (cell k = 0; k < code[i + 1]; ++k) {
                if (!is_instruction(code[i + 4 + 2 * k]))
                    return AMX_ERR_FORMAT;
            }
            break;
        case NbAmxOperand::Data:
            // Constant addresses get the bounds check once, here; the instruction fails
            // with error 5 if it ever runs.
            if (ucell(code[i + 1]) > ucell(Stp))
                program.ops[i] = NB_XOP_BADADDR;
            break;
        case NbAmxOperand::Native:
            if (ucell(code[i + 1]) >= program.natives.size())
                program.ops[i] = NB_XOP_BADNATIVE;
            break;
        default:
            break;
        }
    }
    for (const NbAmxPublic& function : program.publics) {
        if (!is_instruction(function.address))
            return AMX_ERR_FORMAT;
    }
    if (H.cip != -1 && !is_instruction(H.cip))
        return AMX_ERR_FORMAT;
    return AMX_ERR_NONE;
}

// Operand slots: values sign-extended, code targets turned into slot addresses.
void Loader::DecodeSlots(NbAmxProgram& program) const
{
    const std::vector<cell>& code = program.code;
    program.slots.assign(code.size() + 1, 0);
    NbAmxSlot* slots = program.slots.data();
    const auto target
        = [&](cell address) { return reinterpret_cast<NbAmxSlot>(slots + ucell(address) / 4); };
    for (size_t i = 0; i < code.size(); ++i)
        slots[i] = static_cast<NbAmxSlot>(static_cast<intptr_t>(code[i]));
    for (size_t i = 0; i < code.size(); ++i) {
        if (program.ops[i] == kNbAmxNotInstruction)
            continue;
        switch (kNbAmxOpcodes[code[i]].kind) {
        case NbAmxOperand::Code:
            slots[i + 1] = target(code[i + 1]);
            break;
        case NbAmxOperand::Relative:
            slots[i + 1] = target(static_cast<cell>(int64_t(i + 2) * 4 + code[i + 1]));
            break;
        case NbAmxOperand::CaseTable:
            slots[i + 2] = target(code[i + 2]);
            for (cell k = 0; k < code[i + 1]; ++k)
                slots[i + 4 + 2 * k] = target(code[i + 4 + 2 * k]);
            break;
        default:
            break;
        }
    }
}

int Loader::Load(NbAmxProgram& program)
{
    if (int error = ReadHeader())
        return error;
    program.flags = H.flags;
    program.file_version = H.file_version;
    program.cod = H.cod;
    program.dat = H.dat;

    std::vector<NbAmxNamedValue> records;
    if (int error = ReadTable(H.publics, H.natives, records))
        return error;
    for (NbAmxNamedValue& record : records)
        program.publics.push_back({ std::move(record.name), record.value });
    records.clear();
    if (int error = ReadTable(H.natives, H.libraries, records))
        return error;
    // The address field of a native is meaningless in a file: every native starts unbound.
    for (NbAmxNamedValue& record : records)
        program.natives.push_back({ std::move(record.name), nullptr });
    program.unbound = static_cast<int>(program.natives.size());
    records.clear();
    if (int error = ReadTable(H.libraries, H.pubvars, records))
        return error;
    for (NbAmxNamedValue& record : records)
        program.libraries.push_back(std::move(record.name));
    if (int error = ReadTable(H.pubvars, H.tags, program.pubvars))
        return error;
    for (const NbAmxNamedValue& variable : program.pubvars) {
        if (variable.value < 0 || int64_t(variable.value) + 4 > int64_t(H.hea) - H.dat)
            return AMX_ERR_FORMAT;
    }
    if (int error = ReadTable(H.tags, TagsEnd, program.tags))
        return error;

    std::vector<cell> cells;
    if (int error = ReadCells(cells))
        return error;
    const size_t code_cells = static_cast<size_t>(H.dat - H.cod) / 4;
    program.code.assign(cells.begin(), cells.begin() + code_cells);
    if (int error = WalkCode(program))
        return error;
    if (int error = CheckTargets(program))
        return error;
    program.main_entry = H.cip;
    program.hlw = H.hea - H.dat;
    program.stp = Stp;
    DecodeSlots(program);

    const size_t memory_bytes = static_cast<size_t>(H.stp - H.dat) + kNbAmxGuardBytes;
    program.memory.assign(memory_bytes / 4, 0);
    std::copy(cells.begin() + code_cells, cells.end(), program.memory.begin());
    return AMX_ERR_NONE;
}

// Tells the hook about the file's debug information while the machine browses it:
// source files, lines, global symbols and the ranges and tags that follow them.
void BrowseDebugInformation(AMX* amx, const NbAmxProgram& program)
{
    const std::vector<cell>& code = program.code;
    bool after_global = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const uint8_t op = program.ops[i];
        if (op == kNbAmxNotInstruction)
            continue;
        switch (op) {
        case NB_OP_FILE:
            amx->curfile = code[i + 2];
            amx->dbgname = reinterpret_cast<const char*>(&code[i + 3]);
            NbAmxNotify(amx, AMX_DBG_FILE);
            break;
        case NB_OP_LINE:
            amx->curline = code[i + 1];
            amx->curfile = code[i + 2];
            NbAmxNotify(amx, AMX_DBG_LINE);
            break;
        case NB_OP_SYMBOL:
            after_global = (code[i + 3] >> 8) == 0;
            if (after_global) {
                amx->dbgaddr = code[i + 2];
                amx->dbgparam = code[i + 3];
                amx->dbgname = reinterpret_cast<const char*>(&code[i + 4]);
                NbAmxNotify(amx, AMX_DBG_SYMBOL);
            }
            continue;
        case NB_OP_SRANGE:
            if (after_global) {
                amx->dbgaddr = code[i + 1];
                amx->dbgparam = code[i + 2];
                NbAmxNotify(amx, AMX_DBG_SRANGE);
            }
            continue;
        case NB_OP_SYMTAG:
            if (after_global) {
                amx->dbgparam = code[i + 1];
                NbAmxNotify(amx, AMX_DBG_SYMTAG);
            }
            continue;
        default:
            break;
        }
        after_global = false;
    }
}

} // namespace

void NbAmxProgramDeleter::operator()(NbAmxProgram* program) const
{
    delete program;
}

int amx_Init(AMX* amx, const void* image, size_t image_bytes)
{
    if (!amx || !image)
        return AMX_ERR_PARAMS;
    if ((amx->flags & AMX_FLAG_INITIALISED) || amx->program)
        return AMX_ERR_INIT;
    std::unique_ptr<NbAmxProgram, NbAmxProgramDeleter> program(new (std::nothrow) NbAmxProgram);
    if (!program)
        return AMX_ERR_MEMORY;
    try {
        Loader loader(static_cast<const uint8_t*>(image), image_bytes);
        if (int error = loader.Load(*program))
            return error;
    } catch (const std::bad_alloc&) {
        return AMX_ERR_MEMORY;
    }
    NbAmxThreadCode(*program);

    amx->hlw = amx->hea = program->hlw;
    amx->stp = amx->stk = program->stp;
    amx->frm = amx->pri = amx->alt = amx->cip = 0;
    amx->curline = amx->curfile = 0;
    amx->error = 0;
    amx->program = std::move(program);

    // The hook hears of every file, debug information or not; it turns notifications on
    // by answering 0. Its answers while browsing are otherwise ignored.
    amx->flags = AMX_FLAG_BROWSE;
    amx->dbgname = nullptr;
    if (NbAmxNotify(amx, AMX_DBG_INIT) == AMX_ERR_NONE) {
        amx->flags |= AMX_FLAG_DEBUGGING;
        BrowseDebugInformation(amx, *amx->program);
    }
    amx->flags = (amx->flags & ~AMX_FLAG_BROWSE) | AMX_FLAG_INITIALISED;
    return AMX_ERR_NONE;
}

int amx_Cleanup(AMX* amx)
{
    if (!amx)
        return AMX_ERR_PARAMS;
    if (amx->program && amx->program->running > 0)
        return AMX_ERR_PARAMS;
    amx->program.reset();
    amx->flags = 0;
    amx->cip = amx->frm = amx->stk = amx->hea = amx->hlw = amx->stp = 0;
    amx->pri = amx->alt = 0;
    amx->error = 0;
    amx->dbgname = nullptr;
    return AMX_ERR_NONE;
}
