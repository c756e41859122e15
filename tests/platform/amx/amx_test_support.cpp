// Image building and loading helpers of the machine's tests.
#include "tests/platform/amx/amx_test_support.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

// Reads four bytes as one little-endian 32-bit value, whatever the host order: bytes 78 56 34 12
// give 0x12345678. at() throws std::out_of_range when the field runs past the image.
int32_t GetField32(const std::vector<uint8_t>& image, size_t offset)
{
    return static_cast<int32_t>(uint32_t(image.at(offset)) | uint32_t(image.at(offset + 1)) << 8
        | uint32_t(image.at(offset + 2)) << 16 | uint32_t(image.at(offset + 3)) << 24);
}

// Writes the value low byte first, the inverse of GetField32, so a test can damage one header
// field of a built image by patching it.
void SetField32(std::vector<uint8_t>& image, size_t offset, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        image.at(offset + i) = static_cast<uint8_t>(uint32_t(value) >> (8 * i));
}

void SetField16(std::vector<uint8_t>& image, size_t offset, uint16_t value)
{
    image.at(offset) = static_cast<uint8_t>(value);
    image.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

// Reads the whole file as raw bytes. A path that cannot be opened throws rather than handing an
// empty image to amx_Init.
std::vector<uint8_t> ReadCompiledScript(const std::string& name)
{
    // Built with append: g++ 12 warns falsely on a chain of + over a literal here.
    std::string path = NB_AMX_SCRIPT_DIR;
    path.append("/").append(name).append(".amx");
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("missing compiled script " + path);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

TestAssembler::TestAssembler()
{
    Op(NB_OP_HALT, { 0 });
}

// Label operands stay unresolved until Code(), so a jump may name a label that is defined later in
// the program.
TestAssembler& TestAssembler::Op(int opcode, std::initializer_list<AsmOperand> operands)
{
    Cells.emplace_back(static_cast<cell>(opcode));
    Cells.insert(Cells.end(), operands);
    return *this;
}

TestAssembler& TestAssembler::Raw(std::initializer_list<cell> cells)
{
    for (cell value : cells)
        Cells.emplace_back(value);
    return *this;
}

// Pads the bytes to the next multiple of four with at least one zero byte: "abc" fills one cell,
// while "abcd" takes two and the second is all zeros. memcpy packs the bytes into each cell in
// host order.
TestAssembler& TestAssembler::Name(const std::string& name)
{
    std::vector<uint8_t> bytes(name.begin(), name.end());
    bytes.resize((name.size() / 4 + 1) * 4, 0);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        cell value;
        std::memcpy(&value, &bytes[i], 4);
        Cells.emplace_back(value);
    }
    return *this;
}

// Here() is a byte address, the cell count times four. Defining the same label again replaces its
// address.
TestAssembler& TestAssembler::Label(const std::string& name)
{
    Labels[name] = Here();
    return *this;
}

cell TestAssembler::Address(const std::string& label) const
{
    const auto found = Labels.find(label);
    if (found == Labels.end())
        throw std::runtime_error("unknown label " + label);
    return found->second;
}

// An unknown label throws here, when the code is taken, not at the Op that names it.
std::vector<cell> TestAssembler::Code() const
{
    std::vector<cell> code;
    for (const AsmOperand& operand : Cells)
        code.push_back(operand.Label.empty() ? operand.Value : Address(operand.Label));
    return code;
}

namespace {

void Put32(std::vector<uint8_t>& bytes, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(uint32_t(value) >> (8 * i)));
}

} // namespace

// Version 6 stores each name in a 20-byte field after its 4-byte value. That makes 24-byte
// records, with names cut or zero-padded, and a 52-byte header with no name-table field. Version 7
// uses 8-byte records whose second word is an offset into a name table that follows the records.
std::vector<uint8_t> TestImage::Build() const
{
    const bool inline_names = file_version == 6;
    const int32_t header = inline_names ? 52 : 56;
    const int32_t record = inline_names ? 24 : 8;
    struct Record {
        std::string name;
        cell value;
    };
    std::vector<std::vector<Record>> tables(5);
    for (const auto& [name, address] : publics)
        tables[0].push_back({ name, address });
    for (const std::string& name : natives)
        tables[1].push_back({ name, 0 });
    for (const std::string& name : libraries)
        tables[2].push_back({ name, 0 });
    for (const auto& [name, address] : pubvars)
        tables[3].push_back({ name, address });
    for (const auto& [name, id] : tags)
        tables[4].push_back({ name, id });

    // Each table starts where the previous one ends. In version 7 with two publics, one native and
    // the default tag, the offsets are 56, 72, 80, 80, 80 and the name table starts at 88.
    int32_t offsets[6];
    offsets[0] = header;
    for (int t = 0; t < 5; ++t)
        offsets[t + 1] = offsets[t] + static_cast<int32_t>(tables[t].size()) * record;
    const int32_t nametable = offsets[5];

    std::vector<uint8_t> names;
    std::vector<uint8_t> records;
    if (!inline_names) {
        // The name table opens with two bytes, a 16-bit 31 stored low byte first, so the first
        // name's offset is nametable plus 2.
        names = { 31, 0 };
    }
    for (const auto& table : tables) {
        for (const Record& r : table) {
            Put32(records, r.value);
            if (inline_names) {
                std::string field = r.name;
                field.resize(20, '\0');
                records.insert(records.end(), field.begin(), field.end());
            } else {
                Put32(records, nametable + static_cast<int32_t>(names.size()));
                names.insert(names.end(), r.name.begin(), r.name.end());
                names.push_back(0);
            }
        }
    }
    int32_t cod = nametable + static_cast<int32_t>(names.size());
    // Code starts on a four-byte boundary: a cod of 93 becomes 96, and the resize below zero-fills
    // the gap.
    cod = (cod + 3) & ~3;
    // dat, hea and stp count four bytes per cell even for compact files, so they describe the
    // expanded layout, not offsets into the packed bytes.
    const int32_t dat = cod + static_cast<int32_t>(code.size()) * 4;
    const int32_t hea = dat + static_cast<int32_t>(data.size()) * 4;
    const int32_t stp = hea + stack_cells * 4;

    std::vector<uint8_t> bytes;
    Put32(bytes, 0); // size, set below
    // The magic bytes follow, then the same version number in both version bytes.
    bytes.push_back(0xE0);
    bytes.push_back(0xF1);
    bytes.push_back(static_cast<uint8_t>(file_version));
    bytes.push_back(static_cast<uint8_t>(file_version));
    const uint16_t stored_flags = compact ? uint16_t(flags | AMX_FLAG_COMPACT) : flags;
    bytes.push_back(static_cast<uint8_t>(stored_flags));
    bytes.push_back(static_cast<uint8_t>(stored_flags >> 8));
    // The record size goes into the defsize field, followed by a zero byte.
    bytes.push_back(static_cast<uint8_t>(record));
    bytes.push_back(0);
    // Writes cod through tags in header order. Only version 7 then appends the name-table offset,
    // which is why its header is four bytes longer.
    for (int32_t value :
        { cod, dat, hea, stp, main, offsets[0], offsets[1], offsets[2], offsets[3], offsets[4] })
        Put32(bytes, value);
    if (!inline_names)
        Put32(bytes, nametable);
    bytes.insert(bytes.end(), records.begin(), records.end());
    bytes.insert(bytes.end(), names.begin(), names.end());
    bytes.resize(static_cast<size_t>(cod), 0);
    std::vector<cell> cells = code;
    cells.insert(cells.end(), data.begin(), data.end());
    // Code and data are packed as one stream, so the packed bytes mark no boundary between them.
    if (compact) {
        const std::vector<uint8_t> packed = CompactEncode(cells);
        bytes.insert(bytes.end(), packed.begin(), packed.end());
    } else {
        for (cell value : cells)
            Put32(bytes, value);
    }
    // The size field holds the real byte count, which for a compact file is below hea.
    SetField32(bytes, kFieldSize, static_cast<int32_t>(bytes.size()));
    return bytes;
}

// For example, 63 fits one group (bit 0x40 clear, nothing left) and gives 3F. 100 gives group 64
// with bit 0x40 set, so a zero group is added and the bytes are 80 64. -1 gives 7F alone. Five
// groups hold 35 bits, enough for any 32-bit cell, which bounds the loop; int64_t keeps the shift
// of a negative value arithmetic.
std::vector<uint8_t> CompactEncode(const std::vector<cell>& cells)
{
    std::vector<uint8_t> out;
    for (cell value : cells) {
        uint8_t groups[5];
        int count = 0;
        int64_t rest = value;
        // Emit groups from the least significant until what remains is only sign bits
        // and the top group's bit 0x40 carries the sign.
        do {
            groups[count++] = static_cast<uint8_t>(rest & 0x7F);
            rest >>= 7;
        } while (count < 5
            && !((rest == 0 && !(groups[count - 1] & 0x40))
                || (rest == -1 && (groups[count - 1] & 0x40))));
        // The last group made, the most significant, goes out first, and only the final byte lacks
        // 0x80.
        for (int i = count - 1; i >= 0; --i)
            out.push_back(static_cast<uint8_t>(groups[i] | (i > 0 ? 0x80 : 0)));
    }
    return out;
}

LoadedMachine::LoadedMachine(
    const std::vector<uint8_t>& image, std::initializer_list<const AMX_NATIVE_INFO*> tables)
{
    // When amx_Init fails nothing is registered, and Register stays -1.
    Init = amx_Init(&Amx, image.data(), image.size());
    if (Init != AMX_ERR_NONE)
        return;
    // Registers the float natives, then the core ones, then the extra tables. Each call overwrites
    // Register, so a failure on an earlier table is no longer visible once a later one succeeds.
    Register = amx_Register(&Amx, amx_FloatNatives, -1);
    Register = amx_Register(&Amx, amx_CoreNatives, -1);
    for (const AMX_NATIVE_INFO* table : tables)
        Register = amx_Register(&Amx, table, -1);
}

int LoadedMachine::PublicIndex(const std::string& name)
{
    int index = -1;
    // A missing public records a gtest failure without ending the test. index then holds whatever
    // amx_FindPublic left in it, which the publics test shows is INT_MAX.
    if (amx_FindPublic(&Amx, name.c_str(), &index) != AMX_ERR_NONE)
        ADD_FAILURE() << "no public " << name;
    return index;
}

int LoadedMachine::Run(const std::string& name, std::initializer_list<cell> args)
{
    // An empty name passes index -1 without any lookup.
    const int index = name.empty() ? -1 : PublicIndex(name);
    std::vector<cell> cells(args);
    return amx_Execv(&Amx, &Result, index, static_cast<int>(cells.size()), cells.data());
}
