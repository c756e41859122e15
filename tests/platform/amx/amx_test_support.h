// Helpers for the machine's tests: compiled fixture scripts, and hand-made images built
// from a small assembler (for instructions the compiler never emits and for damaged files).
#pragma once

#include "platform/amx/amx.h"
#include "platform/amx/amx_opcodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Offsets of the header fields of a file.
enum NbAmxHeaderField : size_t {
    kFieldSize = 0,
    kFieldMagic = 4,
    kFieldFileVersion = 6,
    kFieldAmxVersion = 7,
    kFieldFlags = 8,
    kFieldDefsize = 10,
    kFieldCod = 12,
    kFieldDat = 16,
    kFieldHea = 20,
    kFieldStp = 24,
    kFieldCip = 28,
    kFieldPublics = 32,
    kFieldNatives = 36,
    kFieldLibraries = 40,
    kFieldPubvars = 44,
    kFieldTags = 48,
    kFieldNametable = 52,
};

int32_t GetField32(const std::vector<uint8_t>& image, size_t offset);
void SetField32(std::vector<uint8_t>& image, size_t offset, int32_t value);
void SetField16(std::vector<uint8_t>& image, size_t offset, uint16_t value);

// The bytes of a fixture script compiled at build time (tests/platform/amx/scripts/NAME.sma).
std::vector<uint8_t> ReadCompiledScript(const std::string& name);

// An operand of the assembler: a number, or the code address of a label.
struct AsmOperand {
    AsmOperand(cell value)
        : Value(value)
    {
    }
    AsmOperand(const char* label)
        : Label(label)
    {
    }
    cell Value = 0;
    std::string Label;
};

// Assembles code cells. Address 0 holds HALT 0, as compilers place it: a public that
// returns there ends its run.
class TestAssembler {
public:
    TestAssembler();
    TestAssembler& Op(int opcode, std::initializer_list<AsmOperand> operands = {});
    TestAssembler& Raw(std::initializer_list<cell> cells);
    // A zero-terminated, zero-padded name block (FILE, SYMBOL).
    TestAssembler& Name(const std::string& name);
    TestAssembler& Label(const std::string& name);
    cell Here() const { return static_cast<cell>(Cells.size() * 4); }
    cell Address(const std::string& label) const;
    std::vector<cell> Code() const;

private:
    std::vector<AsmOperand> Cells;
    std::map<std::string, cell> Labels;
};

// A script file built field by field: version 7 with a name table (or version 6 with
// inline names), the tables, the code and the data. Build() gives the file's bytes.
struct TestImage {
    std::vector<cell> code;
    std::vector<cell> data;
    std::vector<std::pair<std::string, cell>> publics; // name, code address
    std::vector<std::string> natives;
    std::vector<std::string> libraries;
    std::vector<std::pair<std::string, cell>> pubvars; // name, data address
    std::vector<std::pair<std::string, cell>> tags = { { "Float", 0x40000002 } };
    cell main = -1;
    int stack_cells = 256;
    uint16_t flags = AMX_FLAG_NOCHECKS;
    int file_version = 7;
    bool compact = false;

    std::vector<uint8_t> Build() const;
};

// Encodes cells the compact way: 7-bit groups, most significant first, bit 0x80 on all
// bytes but the last, as few bytes as keep bit 0x40 of the first equal to the sign.
std::vector<uint8_t> CompactEncode(const std::vector<cell>& cells);

// A machine loaded from bytes, with the core and float natives and any extra table
// registered. `Init` holds amx_Init's answer, `Register` the last amx_Register's.
struct LoadedMachine {
    explicit LoadedMachine(const std::vector<uint8_t>& image,
        std::initializer_list<const AMX_NATIVE_INFO*> tables = {});
    LoadedMachine(const LoadedMachine&) = delete;
    LoadedMachine& operator=(const LoadedMachine&) = delete;

    // Runs a public by name ("" = main); `Result` keeps the last written result.
    int Run(const std::string& name, std::initializer_list<cell> args = {});
    int PublicIndex(const std::string& name);

    AMX Amx;
    int Init = -1;
    int Register = -1;
    cell Result = 0;
};

// Registers of the machine between runs; compared before and after a call.
struct RegisterSnapshot {
    explicit RegisterSnapshot(const AMX& amx)
        : Stk(amx.stk)
        , Hea(amx.hea)
        , Frm(amx.frm)
        , Pri(amx.pri)
        , Alt(amx.alt)
        , Cip(amx.cip)
    {
    }
    bool operator==(const RegisterSnapshot&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const RegisterSnapshot& r)
    {
        return out << "stk=" << r.Stk << " hea=" << r.Hea << " frm=" << r.Frm << " pri=" << r.Pri
                   << " alt=" << r.Alt << " cip=" << r.Cip;
    }
    cell Stk, Hea, Frm, Pri, Alt, Cip;
};

inline cell FloatBits(float value)
{
    cell bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
