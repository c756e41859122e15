// Loading: the header and tables as the compiler writes them, the file versions and
// encodings the machine reads, and damaged files refused with the right code.
#include "tests/platform/amx/amx_test_support.h"

#include <functional>

namespace {

// A small valid program: main switches on 5 and returns 42 through the case table.
struct BaseProgram {
    // Builds one valid program whose labels the damage cases below use to find exact code cells.
    // Each case changes one field or cell of the built bytes.
    BaseProgram()
    {
        TestAssembler a;
        // The case table's operands are the count 1, the default "done", then the pair 5 → "five".
        // The switch on 5 therefore reaches "five", loads 42 and falls through into "done"'s RETN.
        // The default alone would return PRI still holding 5.
        a.Label("main")
            .Op(NB_OP_PROC)
            .Op(NB_OP_CONST_PRI, { 5 })
            .Label("switch")
            .Op(NB_OP_SWITCH, { "cases" })
            .Label("five")
            .Op(NB_OP_CONST_PRI, { 42 })
            .Label("done")
            .Op(NB_OP_RETN)
            .Label("cases")
            .Op(NB_OP_CASETBL, { 1, "done", 5, "five" })
            .Label("end");
        // The assembler is kept beside the image so damage lambdas can still look up label
        // addresses after the bytes are built.
        Asm = a;
        Image.code = a.Code();
        // Three cells sit at data addresses 0, 4 and 8. Address 8 is read back as 3 below, and a
        // pubvar at 12 lies one cell past the end.
        Image.data = { 1, 2, 3 };
        Image.publics = { { "main", a.Address("main") } };
        Image.natives = { "floatadd" };
        Image.pubvars = { { "counter", 4 } };
        Image.main = a.Address("main");
    }
    // File offset of the code cell at code address `address`.
    size_t CodeOffset(const std::vector<uint8_t>& bytes, cell address) const
    {
        // Code addresses count from the start of the code section, so the header's COD field is
        // added to reach the file. For example, COD 96 and address 8 give byte 104.
        return static_cast<size_t>(GetField32(bytes, kFieldCod) + address);
    }
    TestAssembler Asm;
    TestImage Image;
};

// Only the first `count` bytes are offered to the loader, and just its error code is kept. The
// truncation test uses this to hand over prefixes of a valid file.
int InitBytes(const std::vector<uint8_t>& bytes, size_t count)
{
    AMX amx;
    return amx_Init(&amx, bytes.data(), count);
}

int InitBytes(const std::vector<uint8_t>& bytes)
{
    return InitBytes(bytes, bytes.size());
}

// Registers are relative to the data section. hlw and hea start at hea - dat, and stp and stk sit
// one cell below stp - dat. For example, dat 200 and stp 1224 give 1020, which is why the damage
// case stp_leaves_no_sentinel refuses stp equal to hea.
TEST(Loader, CompiledHeaderSetsRegisters)
{
    const std::vector<uint8_t> bytes = ReadCompiledScript("minimal");
    const int32_t dat = GetField32(bytes, kFieldDat);
    const int32_t hea = GetField32(bytes, kFieldHea);
    const int32_t stp = GetField32(bytes, kFieldStp);
    LoadedMachine machine(bytes);
    ASSERT_EQ(machine.Init, AMX_ERR_NONE);
    EXPECT_EQ(machine.Amx.hlw, hea - dat);
    EXPECT_EQ(machine.Amx.hea, hea - dat);
    EXPECT_EQ(machine.Amx.stp, stp - dat - 4);
    EXPECT_EQ(machine.Amx.stk, stp - dat - 4);
    EXPECT_EQ(machine.Amx.frm, 0);
    EXPECT_TRUE(machine.Amx.flags & AMX_FLAG_INITIALISED);
    EXPECT_FALSE(machine.Amx.flags & (AMX_FLAG_DEBUGGING | AMX_FLAG_BROWSE));
    uint16_t flags = 0;
    // amx_Flags answers NOCHECKS alone even though Amx.flags also carries INITIALISED, so it does
    // not report the whole runtime flag word.
    EXPECT_EQ(amx_Flags(&machine.Amx, &flags), AMX_ERR_NONE);
    EXPECT_EQ(flags, AMX_FLAG_NOCHECKS);
    EXPECT_EQ(machine.Run(""), AMX_ERR_NONE);
    EXPECT_EQ(machine.Result, 42);
}

// The file buffer is overwritten and freed before the run. Main still returns 55 only if amx_Init
// took everything it needs out of the buffer.
TEST(Loader, MachineKeepsNoPointerIntoTheFileBuffer)
{
    std::vector<uint8_t> bytes = ReadCompiledScript("control");
    AMX amx;
    ASSERT_EQ(amx_Init(&amx, bytes.data(), bytes.size()), AMX_ERR_NONE);
    std::fill(bytes.begin(), bytes.end(), 0xCD);
    bytes.clear();
    bytes.shrink_to_fit();
    cell result = 0;
    EXPECT_EQ(amx_Exec(&amx, &result, -1, 0), AMX_ERR_NONE);
    EXPECT_EQ(result, 55);
}

// The order of calls is checked. Exec before Init answers INIT, a second Init on a loaded machine
// answers INIT, a zeroed AMX loads again, and after Cleanup Exec answers INIT until the next Init.
TEST(Loader, SecondInitAndExecBeforeInitAnswerInit)
{
    const std::vector<uint8_t> bytes = ReadCompiledScript("minimal");
    AMX amx;
    cell result = 0;
    EXPECT_EQ(amx_Exec(&amx, &result, -1, 0), AMX_ERR_INIT);
    ASSERT_EQ(amx_Init(&amx, bytes.data(), bytes.size()), AMX_ERR_NONE);
    EXPECT_EQ(amx_Init(&amx, bytes.data(), bytes.size()), AMX_ERR_INIT);
    // Reset and load again, as the host does when it reloads a script.
    amx = AMX {};
    ASSERT_EQ(amx_Init(&amx, bytes.data(), bytes.size()), AMX_ERR_NONE);
    EXPECT_EQ(amx_Cleanup(&amx), AMX_ERR_NONE);
    EXPECT_EQ(amx_Exec(&amx, &result, -1, 0), AMX_ERR_INIT);
    ASSERT_EQ(amx_Init(&amx, bytes.data(), bytes.size()), AMX_ERR_NONE);
    EXPECT_EQ(amx_Exec(&amx, &result, -1, 0), AMX_ERR_NONE);
    EXPECT_EQ(result, 42);
}

// The same program is built in each of the four header forms. Each one must load, register, return
// 42 from main and decode data cell 8 to 3.
TEST(Loader, HandMadeFilesOfEveryFormRun)
{
    struct Form {
        const char* name;
        int file_version;
        bool compact;
    };
    for (const Form& form : { Form { "version 7", 7, false }, Form { "version 6", 6, false },
             Form { "version 7 compact", 7, true }, Form { "version 6 compact", 6, true } }) {
        BaseProgram program;
        program.Image.file_version = form.file_version;
        program.Image.compact = form.compact;
        program.Image.libraries = { "Mylib" };
        LoadedMachine machine(program.Image.Build());
        ASSERT_EQ(machine.Init, AMX_ERR_NONE) << form.name;
        EXPECT_EQ(machine.Register, AMX_ERR_NONE) << form.name;
        EXPECT_EQ(machine.Run("main"), AMX_ERR_NONE) << form.name;
        EXPECT_EQ(machine.Result, 42) << form.name;
        cell* data = nullptr;
        // Address 8 is the third data cell, so reading 3 there shows the data section was placed
        // or expanded correctly.
        ASSERT_EQ(amx_GetAddr(&machine.Amx, 8, &data), AMX_ERR_NONE);
        EXPECT_EQ(*data, 3) << form.name;
    }
}

TEST(Loader, CompactEncodingOfEdgeValues)
{
    // The sign-carrying first byte: 120 needs two bytes, -4 one, and the extremes five.
    EXPECT_EQ(CompactEncode({ 120, 0, 46, 44, -4 }),
        (std::vector<uint8_t> { 0x80, 0x78, 0x00, 0x2E, 0x2C, 0x7C }));
    // The one-byte range is -0x40..0x3F, as the 7-bit value with bit 6 as sign in 0x7C for -4
    // shows. These values are its two ends and the first two-byte values beyond them, plus both
    // extremes.
    BaseProgram program;
    program.Image.data = { INT_MIN, INT_MAX, -1, 0x40, -0x41, 0x3F, -0x40, 0x12345678 };
    program.Image.compact = true;
    LoadedMachine machine(program.Image.Build());
    ASSERT_EQ(machine.Init, AMX_ERR_NONE);
    for (size_t i = 0; i < program.Image.data.size(); ++i) {
        cell* value = nullptr;
        // Data cell i sits at data address 4*i. Each must come back exactly as written.
        ASSERT_EQ(amx_GetAddr(&machine.Amx, static_cast<cell>(4 * i), &value), AMX_ERR_NONE);
        EXPECT_EQ(*value, program.Image.data[i]) << i;
    }
}

TEST(Loader, EveryTruncationIsRefused)
{
    BaseProgram program;
    for (bool compact : { false, true }) {
        program.Image.compact = compact;
        const std::vector<uint8_t> bytes = program.Image.Build();
        // The whole file is checked good first, so every refusal below comes from the cut alone.
        // The cut lengths run from 0 up to one byte short.
        ASSERT_EQ(InitBytes(bytes), AMX_ERR_NONE);
        for (size_t length = 0; length < bytes.size(); ++length) {
            // Only the bytes given are read: under ASan a read past them would fail here.
            const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
            EXPECT_NE(InitBytes(cut), AMX_ERR_NONE) << "length " << length;
        }
    }
}

// One damage is applied to an otherwise valid file, along with the error code amx_Init must answer
// for it.
struct DamageCase {
    const char* name;
    std::function<void(const BaseProgram&, std::vector<uint8_t>&)> damage;
    int error;
};

// Parameters print as the case name instead of gtest's byte dump of the struct.
void PrintTo(const DamageCase& c, std::ostream* out)
{
    *out << c.name;
}

class DamagedFileTest : public testing::TestWithParam<DamageCase> { };

// A refused file must leave nothing loaded. The program pointer stays null, INITIALISED stays
// clear, and Exec answers INIT.
TEST_P(DamagedFileTest, IsRefusedWithItsCode)
{
    BaseProgram program;
    std::vector<uint8_t> bytes = program.Image.Build();
    // The program is passed along so cases that aim at code cells can find label addresses.
    GetParam().damage(program, bytes);
    AMX amx;
    EXPECT_EQ(amx_Init(&amx, bytes.data(), bytes.size()), GetParam().error);
    EXPECT_FALSE(amx.program);
    EXPECT_FALSE(amx.flags & AMX_FLAG_INITIALISED);
    cell result = 0;
    EXPECT_EQ(amx_Exec(&amx, &result, -1, 0), AMX_ERR_INIT);
}

using Bytes = std::vector<uint8_t>;

// Overwrites the code cell `offset` bytes after `label`. Offset 4 after an opcode is its first
// operand.
void SetCodeCell(const BaseProgram& p, Bytes& b, const char* label, cell offset, cell value)
{
    SetField32(b, p.CodeOffset(b, p.Asm.Address(label) + offset), value);
}

// Version numbers out of range answer VERSION, a stack too large to allocate answers MEMORY, and
// bad opcodes answer INVINSTR. Every other broken layout answers FORMAT.
const DamageCase kDamage[] = {
    { "magic_of_16_bit_cells", [](auto&, Bytes& b) { SetField16(b, kFieldMagic, 0xF1E2); },
        AMX_ERR_FORMAT },
    { "file_version_5", [](auto&, Bytes& b) { b[kFieldFileVersion] = 5; }, AMX_ERR_VERSION },
    { "file_version_8", [](auto&, Bytes& b) { b[kFieldFileVersion] = 8; }, AMX_ERR_VERSION },
    { "machine_version_8", [](auto&, Bytes& b) { b[kFieldAmxVersion] = 8; }, AMX_ERR_VERSION },
    { "defsize_12", [](auto&, Bytes& b) { SetField16(b, kFieldDefsize, 12); }, AMX_ERR_FORMAT },
    { "name_table_records_in_version_6", [](auto&, Bytes& b) { b[kFieldFileVersion] = 6; },
        AMX_ERR_FORMAT },
    { "flag_char16",
        [](auto&, Bytes& b) { SetField16(b, kFieldFlags, AMX_FLAG_CHAR16 | AMX_FLAG_NOCHECKS); },
        AMX_ERR_FORMAT },
    { "flag_byte_opcodes",
        [](auto&, Bytes& b) { SetField16(b, kFieldFlags, AMX_FLAG_BYTEOPC | AMX_FLAG_NOCHECKS); },
        AMX_ERR_FORMAT },
    { "stp_zero", [](auto&, Bytes& b) { SetField32(b, kFieldStp, 0); }, AMX_ERR_FORMAT },
    { "stp_negative", [](auto&, Bytes& b) { SetField32(b, kFieldStp, -4096); }, AMX_ERR_FORMAT },
    { "stp_misaligned",
        [](auto&, Bytes& b) { SetField32(b, kFieldStp, GetField32(b, kFieldStp) + 2); },
        AMX_ERR_FORMAT },
    { "stp_leaves_no_sentinel",
        [](auto&, Bytes& b) { SetField32(b, kFieldStp, GetField32(b, kFieldHea)); },
        AMX_ERR_FORMAT },
    { "stp_absurd", [](auto&, Bytes& b) { SetField32(b, kFieldStp, 1 << 30); }, AMX_ERR_MEMORY },
    { "size_beyond_the_bytes",
        [](auto&, Bytes& b) { SetField32(b, kFieldSize, static_cast<int32_t>(b.size() + 4)); },
        AMX_ERR_FORMAT },
    { "size_below_the_header", [](auto&, Bytes& b) { SetField32(b, kFieldSize, 40); },
        AMX_ERR_FORMAT },
    { "size_short_of_the_data",
        [](auto&, Bytes& b) { SetField32(b, kFieldSize, GetField32(b, kFieldHea) - 4); },
        AMX_ERR_FORMAT },
    { "cod_misaligned",
        [](auto&, Bytes& b) { SetField32(b, kFieldCod, GetField32(b, kFieldCod) + 1); },
        AMX_ERR_FORMAT },
    { "dat_before_cod",
        [](auto&, Bytes& b) { SetField32(b, kFieldDat, GetField32(b, kFieldCod) - 4); },
        AMX_ERR_FORMAT },
    { "hea_beyond_stp",
        [](auto&, Bytes& b) { SetField32(b, kFieldHea, GetField32(b, kFieldStp) + 4); },
        AMX_ERR_FORMAT },
    { "tables_out_of_order",
        [](auto&, Bytes& b) { SetField32(b, kFieldPublics, GetField32(b, kFieldNatives) + 8); },
        AMX_ERR_FORMAT },
    { "table_inside_the_header", [](auto&, Bytes& b) { SetField32(b, kFieldPublics, 48); },
        AMX_ERR_FORMAT },
    { "table_of_part_records",
        [](auto&, Bytes& b) { SetField32(b, kFieldNatives, GetField32(b, kFieldNatives) + 4); },
        AMX_ERR_FORMAT },
    { "name_outside_the_name_table",
        [](auto&, Bytes& b) {
            // Cell 4 of the first public record holds its name offset. Here it is aimed at the
            // code section, past the name table.
            SetField32(b, GetField32(b, kFieldPublics) + 4, GetField32(b, kFieldCod));
        },
        AMX_ERR_FORMAT },
    { "name_inside_the_length_field",
        [](auto&, Bytes& b) {
            // The name table begins with its 16-bit length field, so a name starting there would
            // overlap that field.
            SetField32(b, GetField32(b, kFieldPublics) + 4, GetField32(b, kFieldNametable));
        },
        AMX_ERR_FORMAT },
    { "names_unterminated",
        [](auto&, Bytes& b) {
            // The fill starts 2 bytes in, skipping the length field, and runs to the code. No name
            // then has a terminating zero before the table ends.
            for (int32_t i = GetField32(b, kFieldNametable) + 2; i < GetField32(b, kFieldCod); ++i)
                b[static_cast<size_t>(i)] = 'x';
        },
        AMX_ERR_FORMAT },
    { "name_table_allows_32_characters",
        [](auto&, Bytes& b) {
            // The name table's leading 16-bit field is set to 32, a value the loader refuses.
            SetField16(b, static_cast<size_t>(GetField32(b, kFieldNametable)), 32);
        },
        AMX_ERR_FORMAT },
    { "public_inside_an_instruction",
        [](const BaseProgram& p, Bytes& b) {
            // Five + 4 is CONST_PRI's operand, not an opcode, so the public would start
            // mid-instruction.
            SetField32(b, GetField32(b, kFieldPublics), p.Asm.Address("five") + 4);
        },
        AMX_ERR_FORMAT },
    { "public_beyond_the_code",
        [](const BaseProgram& p, Bytes& b) {
            // "end" is the address just after the last code cell, so this points one past the
            // code.
            SetField32(b, GetField32(b, kFieldPublics), p.Asm.Address("end"));
        },
        AMX_ERR_FORMAT },
    { "pubvar_beyond_the_data",
        [](auto&, Bytes& b) { SetField32(b, GetField32(b, kFieldPubvars), 12); }, AMX_ERR_FORMAT },
    { "main_inside_an_instruction",
        [](const BaseProgram& p, Bytes& b) { SetField32(b, kFieldCip, p.Asm.Address("five") + 4); },
        AMX_ERR_FORMAT },
    { "main_below_minus_one", [](auto&, Bytes& b) { SetField32(b, kFieldCip, -8); },
        AMX_ERR_FORMAT },
    { "switch_beyond_the_code",
        [](const BaseProgram& p, Bytes& b) {
            // The switch operand, the cell after its opcode, is pointed one past the code.
            SetCodeCell(p, b, "switch", 4, p.Asm.Address("end"));
        },
        AMX_ERR_FORMAT },
    { "switch_to_an_instruction_not_a_case_table",
        [](const BaseProgram& p, Bytes& b) {
            // The target is a real instruction but a CONST_PRI, not the CASETBL a switch must
            // reach.
            SetCodeCell(p, b, "switch", 4, p.Asm.Address("five"));
        },
        AMX_ERR_FORMAT },
    { "switch_into_an_operand",
        [](const BaseProgram& p, Bytes& b) {
            // This lands on CONST_PRI's operand cell instead of any opcode.
            SetCodeCell(p, b, "switch", 4, p.Asm.Address("five") + 4);
        },
        AMX_ERR_FORMAT },
    { "case_target_negative",
        [](const BaseProgram& p, Bytes& b) { SetCodeCell(p, b, "cases", 16, -8); },
        AMX_ERR_FORMAT },
    { "case_default_misaligned",
        [](const BaseProgram& p, Bytes& b) {
            // Done + 2 is not on a cell boundary.
            SetCodeCell(p, b, "cases", 8, p.Asm.Address("done") + 2);
        },
        AMX_ERR_FORMAT },
    { "case_table_longer_than_the_code",
        [](const BaseProgram& p, Bytes& b) { SetCodeCell(p, b, "cases", 4, 1 << 29); },
        AMX_ERR_FORMAT },
    { "case_table_with_negative_count",
        [](const BaseProgram& p, Bytes& b) { SetCodeCell(p, b, "cases", 4, -1); }, AMX_ERR_FORMAT },
    { "opcode_zero", [](const BaseProgram& p, Bytes& b) { SetCodeCell(p, b, "five", 0, 0); },
        AMX_ERR_INVINSTR },
    { "opcode_sysreq_d",
        [](const BaseProgram& p, Bytes& b) { SetCodeCell(p, b, "five", 0, NB_OP_SYSREQ_D); },
        AMX_ERR_INVINSTR },
    { "opcode_137", [](const BaseProgram& p, Bytes& b) { SetCodeCell(p, b, "five", 0, 137); },
        AMX_ERR_INVINSTR },
    { "opcode_negative", [](const BaseProgram& p, Bytes& b) { SetCodeCell(p, b, "five", 0, -1); },
        AMX_ERR_INVINSTR },
    { "instruction_cut_by_the_data",
        [](const BaseProgram& p, Bytes& b) {
            // The case table's last cell becomes the first data cell.
            SetField32(b, kFieldDat, GetField32(b, kFieldDat) - 4);
        },
        AMX_ERR_FORMAT },
};

// Each case becomes its own test, named after its name field.
INSTANTIATE_TEST_SUITE_P(Loader, DamagedFileTest, testing::ValuesIn(kDamage),
    [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST(Loader, DamagedCodeIsRefused)
{
    struct CodeCase {
        const char* name;
        // The cases' cells follow a valid HALT 0, so they start at address 8.
        std::vector<cell> code; // after HALT 0
        int error;
    };
    // "Jump into an operand": the JUMP sits at 8, so 12 is its own operand cell. Likewise 9 is not
    // a multiple of 4, and 400 is far past the 16 bytes of code.
    const CodeCase cases[] = {
        { "operand missing at the end", { NB_OP_CONST_PRI }, AMX_ERR_FORMAT },
        { "jump beyond the code", { NB_OP_JUMP, 400 }, AMX_ERR_FORMAT },
        { "jump into an operand", { NB_OP_JUMP, 12 }, AMX_ERR_FORMAT },
        { "relative jump outside", { NB_OP_JREL, -100 }, AMX_ERR_FORMAT },
        { "call misaligned", { NB_OP_CALL, 9 }, AMX_ERR_FORMAT },
        { "file without a name", { NB_OP_FILE, 4, 0 }, AMX_ERR_FORMAT },
        { "file name unterminated", { NB_OP_FILE, 8, 0, 0x41414141 }, AMX_ERR_FORMAT },
        { "file size not whole cells", { NB_OP_FILE, 9, 0, 0, 0 }, AMX_ERR_FORMAT },
        { "symbol longer than the code", { NB_OP_SYMBOL, 64, 0, 0, 0 }, AMX_ERR_FORMAT },
        { "case table without a count", { NB_OP_CASETBL }, AMX_ERR_FORMAT },
    };
    for (const CodeCase& c : cases) {
        TestImage image;
        // The leading HALT 0 gives the image a valid instruction at address 0. Only the appended
        // cells can cause the refusal.
        image.code = { NB_OP_HALT, 0 };
        image.code.insert(image.code.end(), c.code.begin(), c.code.end());
        EXPECT_EQ(InitBytes(image.Build()), c.error) << c.name;
    }
}

TEST(Loader, DamagedCompactStreamsAreRefused)
{
    BaseProgram program;
    program.Image.compact = true;
    const Bytes good = program.Image.Build();
    ASSERT_EQ(InitBytes(good), AMX_ERR_NONE);

    // The header size is reset to the shortened length so the size check passes. Only the stream
    // now decodes to too few cells.
    Bytes short_stream = good; // one cell missing
    short_stream.pop_back();
    SetField32(short_stream, kFieldSize, static_cast<int32_t>(short_stream.size()));
    EXPECT_EQ(InitBytes(short_stream), AMX_ERR_FORMAT);

    Bytes long_stream = good; // one cell too many
    // 0x01 is a complete one-byte cell, so the stream decodes to one cell more than the header's
    // sections hold.
    long_stream.push_back(0x01);
    SetField32(long_stream, kFieldSize, static_cast<int32_t>(long_stream.size()));
    EXPECT_EQ(InitBytes(long_stream), AMX_ERR_FORMAT);

    Bytes unfinished = good; // the last cell's last byte says more follow
    // The high bit marks a continuation, but no byte follows. The size is left unchanged since the
    // length is still right.
    unfinished.back() |= 0x80;
    EXPECT_EQ(InitBytes(unfinished), AMX_ERR_FORMAT);

    // A short stream cannot claim a huge expansion: the cells are bounded by its bytes.
    Bytes inflated = good;
    // hea and stp are both raised so hea stays below stp. The only fault left is a stream far too
    // short to fill the larger sections, since every cell takes at least one byte.
    SetField32(inflated, kFieldHea, GetField32(inflated, kFieldHea) + (1 << 24));
    SetField32(inflated, kFieldStp, GetField32(inflated, kFieldStp) + (1 << 24));
    EXPECT_EQ(InitBytes(inflated), AMX_ERR_FORMAT);
}

} // namespace
