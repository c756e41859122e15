// The disassembler: names and operand kinds come from the one opcode list.
#include "platform/amx/amx_disasm.h"

#include "platform/amx/amx_internal.h"

#include <cstdio>

namespace {

// Formats one value through a 48-byte buffer; snprintf truncates anything longer.
void Append(std::string& out, const char* format, long long value)
{
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    out += text;
}

} // namespace

// Walks the code cell by cell and skips cells that ops marks as not starting an instruction
// (operands, case records, inline names). Each line therefore opens with an instruction's byte
// address, i * 4.
std::string NbAmxDisassemble(AMX* amx)
{
    std::string out;
    if (!amx || !amx->program)
        return out;
    const NbAmxProgram& program = *amx->program;
    const std::vector<cell>& code = program.code;
    for (size_t i = 0; i < code.size(); ++i) {
        if (program.ops[i] == kNbAmxNotInstruction)
            continue;
        const NbAmxOpcodeInfo& info = kNbAmxOpcodes[code[i]];
        Append(out, "%08llx  ", static_cast<long long>(i * 4));
        out += info.mnemonic;
        switch (info.kind) {
        case NbAmxOperand::None:
            break;
        case NbAmxOperand::Code:
            Append(out, " %08llx", static_cast<ucell>(code[i + 1]));
            break;
        case NbAmxOperand::Relative:
            // Printed as an absolute target, measured from the cell after the operand. Example: i
            // = 10 with operand 16 gives (12 * 4) + 16 = 0x40.
            Append(out, " %08llx", static_cast<long long>((i + 2) * 4) + code[i + 1]);
            break;
        case NbAmxOperand::Native:
            Append(out, " %lld", code[i + 1]);
            // The name is added only for an index inside the natives table.
            if (static_cast<ucell>(code[i + 1]) < program.natives.size())
                out += "  ; " + program.natives[static_cast<ucell>(code[i + 1])].name;
            break;
        case NbAmxOperand::CaseTable:
            Append(out, " %lld", code[i + 1]);
            Append(out, " default %08llx", static_cast<ucell>(code[i + 2]));
            for (cell k = 0; k < code[i + 1]; ++k) {
                Append(out, "\n          case %lld", code[i + 3 + 2 * k]);
                Append(out, " %08llx", static_cast<ucell>(code[i + 4 + 2 * k]));
            }
            break;
        case NbAmxOperand::Named: {
            // FILE has one number before its inline name, the other named instructions two; the
            // NUL-terminated text starts in the cell right after them.
            const size_t fields = code[i] == NB_OP_FILE ? 1 : 2;
            for (size_t k = 0; k < fields; ++k)
                Append(out, " %lld", code[i + 2 + k]);
            out += " \"";
            out += reinterpret_cast<const char*>(&code[i + 2 + fields]);
            out += '"';
            break;
        }
        default:
            for (int k = 1; k <= info.operands; ++k)
                Append(out, " %lld", code[i + k]);
            break;
        }
        out += '\n';
    }
    return out;
}
