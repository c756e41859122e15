// Natives tests that call a native directly, as the machine would, with argument cells the
// test makes (strings placed on the script's heap); and natives tests that need data files
// beside the scripts (sounds, animation libraries): the compiled test scripts copied into
// a fresh folder that becomes the working directory.
#pragma once

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "natives/native_table.h"
#include "script/script.h"
#include "tests/natives/natives_fixture.h"
#include "tests/support/test_support.h"

// Calls natives on a loaded script's machine. Strings and arrays made here stay on the
// script's heap until the object goes.
class NativeDirectCall {
public:
    explicit NativeDirectCall(NbScript& script)
        : Amx(script.GetAmx())
    {
    }
    ~NativeDirectCall()
    {
        if (!Allotted.empty())
            amx_Release(Amx, Allotted.front());
    }
    NativeDirectCall(const NativeDirectCall&) = delete;
    NativeDirectCall& operator=(const NativeDirectCall&) = delete;

    // The script address of a new unpacked copy of `text`.
    cell String(const std::string& text) { return Array(text.size() + 1, text); }
    // The script address of `cells` cells, filled from `text` and then zeros.
    cell Array(size_t cells, const std::string& text = "")
    {
        cell address = 0;
        cell* host = nullptr;
        EXPECT_EQ(amx_Allot(Amx, static_cast<int>(cells), &address, &host), AMX_ERR_NONE);
        for (size_t i = 0; i < cells; ++i)
            host[i] = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
        Allotted.push_back(address);
        return address;
    }
    // The text at a script address, up to its zero cell or the end of script memory.
    std::string Text(cell address) const
    {
        std::string text;
        for (cell* at = Cell(address); at && *at != 0; at = Cell(address += 4))
            text += static_cast<char>(*at);
        return text;
    }
    cell* Cell(cell address) const
    {
        cell* host = nullptr;
        return amx_GetAddr(Amx, address, &host) == AMX_ERR_NONE ? host : nullptr;
    }

    // Calls the native bound to `name` with the argument cells pushed on the script's stack,
    // where the machine puts them (natives believe no more cells than the stack holds).
    cell operator()(const std::string& name, std::initializer_list<cell> args) const
    {
        AMX_NATIVE function = nullptr;
        for (const NbNativeFamily& family : GetNativeFamilies())
            for (const AMX_NATIVE_INFO* row = family.Rows; row->name; ++row)
                if (name == row->name)
                    function = row->func;
        EXPECT_NE(function, nullptr) << name;
        if (!function)
            return 0;
        const cell saved = Amx->stk;
        Amx->stk -= static_cast<cell>((args.size() + 1) * sizeof(cell));
        cell* params = Cell(Amx->stk);
        EXPECT_NE(params, nullptr);
        params[0] = static_cast<cell>(args.size() * sizeof(cell));
        std::copy(args.begin(), args.end(), params + 1);
        const cell result = function(Amx, params);
        Amx->stk = saved;
        return result;
    }

    AMX* const Amx;

private:
    std::vector<cell> Allotted;
};

class NativesDataTest : public NativesTest {
protected:
    using DirectCall = NativeDirectCall;

    NativesDataTest()
        : InData(CopyScripts(Data))
    {
    }

    NbTempDir Data;

private:
    static std::filesystem::path CopyScripts(const NbTempDir& data)
    {
        for (const auto& entry : std::filesystem::directory_iterator(NB_SCRIPT_TEST_DIR))
            if (entry.path().extension() == ".amx")
                std::filesystem::copy_file(entry.path(), data / entry.path().filename().string());
        return data.Path();
    }

    NbScopedWorkingDirectory InData;
};
