// The natives tests' base: a script test whose machines bind every family of the engine's
// natives (and the test natives), and one checked way to run a script's public.
#pragma once

#include <string>

#include "natives/native_table.h"
#include "tests/script/script_test_support.h"

class NativesTest : public ScriptTest {
protected:
    NativesTest()
        : ScriptTest(GetNativeTables())
    {
    }

    // Runs `name` with up to five argument cells (the rest 0) and answers its result; a
    // missing public or a machine error fails the test.
    template <typename... Cells>
    static cell Call(NbScript& script, const std::string& name, Cells... args)
    {
        static_assert(sizeof...(args) <= 5, "a public gets at most five cells here");
        const cell cells[5] = { static_cast<cell>(args)... };
        const int32_t index = script.FindPublic(name);
        EXPECT_GE(index, 0) << "no public " << name;
        const cell result
            = script.CallPublic(index, cells[0], cells[1], cells[2], cells[3], cells[4]);
        EXPECT_EQ(script.GetLastError(), AMX_ERR_NONE) << name;
        return result;
    }

    // The function bound to a script name (null when no family binds it), for calling a
    // native directly with hand-made argument cells.
    static AMX_NATIVE Native(const std::string& name)
    {
        for (const NbNativeFamily& family : GetNativeFamilies())
            for (const AMX_NATIVE_INFO* row = family.Rows; row->name; ++row)
                if (name == row->name)
                    return row->func;
        return nullptr;
    }
};
