// The native table: every row present is a name of the engine's table, in the table's
// order, with a function; the engine's include file declares exactly the natives present.
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "natives/native_table.h"

namespace {

// The names scripts' tables were built with, in order (190 entries, 188 names: the second
// SetEffect and GetEffect name the same functions again). Spellings are as scripts declare
// them.
const char* const kTableNames[] = {
    "GetEntity",
    "GetEntityID",
    "GetEntityByID",
    "SetFlip",
    "GetFlipX",
    "GetFlipY",
    "SetPos",
    "GetPosX",
    "GetPosY",
    "GetPosZ",
    "GetCameraPosX",
    "GetCameraPosY",
    "GetCameraPosZ",
    "GetSelf",
    "AddSound",
    "PlaySound",
    "StopSound",
    "SetNextLevel",
    "SetFadeinTime",
    "SetFadeoutTime",
    "SetTimeOutTime",
    "SetFade",
    "SetActCameraPos",
    "AddAnimLibrary",
    "PrepareAnim",
    "ChangeDirection",
    "ChangeAction",
    "ChangePrefix",
    "StartTimer",
    "AddCommandEvent",
    "RemoveEvent",
    "PostUserEvent",
    "CallUserEvent",
    "SetActCameraEntity",
    "SetForceVisible",
    "GetForceVisible",
    "SetAsInventoryItem",
    "IsAsInventoryItem",
    "SetRGB",
    "GetRed",
    "GetGreen",
    "GetBlue",
    "SetTransparency",
    "GetTransparency",
    "SetPropertyString",
    "AddPropertyString",
    "GetPropertyString",
    "SetPropertyInt",
    "AddPropertyInt",
    "GetPropertyInt",
    "GetPropertyEntity",
    "SetPropertyEntity",
    "AddPropertyEntity",
    "SetPropertyFloat",
    "AddPropertyFloat",
    "GetPropertyFloat",
    "DeleteProperty",
    "SetHotSpot",
    "GetHotSpotX",
    "GetHotSpotY",
    "SetMovie",
    "AddFont",
    "CreateTextControl",
    "SetText",
    "SetScale",
    "GetScaleX",
    "GetScaleY",
    "SetRotate",
    "GetRotate",
    "SetFilter",
    "GetFilter",
    "GetPropertyCount",
    "GetPropertySave",
    "GetGamePropertySave",
    "SetPropertySave",
    "SetGamePropertySave",
    "SetGamePropertyString",
    "AddGamePropertyString",
    "GetGamePropertyString",
    "SetGamePropertyInt",
    "AddGamePropertyInt",
    "GetGamePropertyInt",
    "GetGamePropertyEntity",
    "SetGamePropertyEntity",
    "AddGamePropertyEntity",
    "SetGamePropertyFloat",
    "AddGamePropertyFloat",
    "GetGamePropertyFloat",
    "DeleteGameProperty",
    "GetGamePropertyCount",
    "DrawLine",
    "AddImage",
    "DrawImage",
    "GetLayer",
    "SetLayer",
    "ConvertWorldToScreen",
    "ConvertScreenToWorld",
    "UserLogTrace",
    "GetShiftX",
    "GetShiftY",
    "SetShiftX",
    "SetShiftY",
    "SetHidden",
    "IsHidden",
    "IterateEntities",
    "IterateEntitiesInsideArea",
    "IsEntityInsideArea",
    "UseDValue",
    "UseDFValue",
    "SetCollisonDetection",
    "GetCollisonDetection",
    "GetCounterIndex",
    "SetCounterIndex",
    "GetCounterValue",
    "GetPlayerNum",
    "SetPlayerNum",
    "GetPosTyp",
    "SetPosTyp",
    "CreateScriptString",
    "CreateScriptStringFromInt",
    "CreateScriptStringFromFloat",
    "SetScriptString",
    "SetScriptStringFromInt",
    "SetScriptStringFromFloat",
    "CmpScriptString",
    "CmpNoCaseScriptString",
    "ConCatScriptString",
    "RemoveScriptString",
    "strcat",
    "strcmp",
    "findfirst",
    "GetEffect",
    "SetEffect",
    "CreateEntity",
    "DeleteEntity",
    "SetEntityScript",
    "GetCollisionAt",
    "SetEventOnRender",
    "GetEventOnRender",
    "SetTexture",
    "GetName",
    "ExitProgram",
    "SetName",
    "GetDistance",
    "GetIsoDistance",
    "SetChannelProps",
    "MarkCircleArea",
    "GetAnimPrefixName",
    "IsVisibleOnScreen",
    "GetAnimDirection",
    "GetAnimAction",
    "GetSelectorCount",
    "Add2Selector",
    "RemoveFromSelector",
    "IterateSelector",
    "SetEffect",
    "GetEffect",
    "GetDifficulty",
    "SetDifficulty",
    "Pause",
    "Resume",
    "IsPaused",
    "LoadSystem",
    "SaveSystem",
    "GetLanguage",
    "SetLanguage",
    "GetGameTransparencyFadeTime",
    "SetGameTransparencyFadeTime",
    "GetGameTransparency",
    "SetGameTransparency",
    "RenderFilledRect",
    "GetTextWidth",
    "GetGamePadRedefinitions",
    "SetGamePadRedefinitions",
    "ForceRenderMode",
    "IsEntity",
    "LoadLevel",
    "IterateEntityPropertyEntity",
    "SetCollisonWithBoundingBox",
    "IsValidPropertyEntity",
    "SetTexturaCompression",
    "GetNewIDValue",
    "FloatToString",
    "IsVisible",
    "GetLineSide",
    "FindInSelector",
    "GetPropertyEntityIndex",
    "SetBckMusic",
    "StartBckMusic",
    "StopBckMusic",
};

std::set<std::string> RowNames()
{
    std::set<std::string> names;
    for (const AMX_NATIVE_INFO* row = NbScriptNatives; row->name; ++row)
        names.insert(row->name);
    return names;
}

TEST(NativeTable, TheListOfNamesHas190EntriesAnd188Names)
{
    EXPECT_EQ(std::size(kTableNames), 190u);
    EXPECT_EQ(std::set<std::string>(std::begin(kTableNames), std::end(kTableNames)).size(), 188u);
}

TEST(NativeTable, EveryRowIsANameOfTheTableInItsOrder)
{
    size_t next = 0; // rows must come in the list's order
    const AMX_NATIVE_INFO* row = NbScriptNatives;
    for (; row->name; ++row) {
        EXPECT_NE(row->func, nullptr) << row->name;
        size_t at = next;
        while (at < std::size(kTableNames) && std::strcmp(kTableNames[at], row->name) != 0)
            ++at;
        ASSERT_LT(at, std::size(kTableNames))
            << '"' << row->name << "\" is not a name of the table, or is out of its order";
        next = at + 1;
    }
    EXPECT_EQ(row->func, nullptr) << "the table ends with an empty entry";
    EXPECT_GT(RowNames().size(), 0u);
}

TEST(NativeTable, NoRowTakesTheNameOfAMachineNative)
{
    const std::set<std::string> ours = RowNames();
    for (const AMX_NATIVE_INFO* table : { amx_CoreNatives, amx_FloatNatives })
        for (const AMX_NATIVE_INFO* row = table; row->name; ++row)
            EXPECT_FALSE(ours.contains(row->name)) << row->name;
}

TEST(NativeTable, TheIncludeFileDeclaresExactlyTheNativesOfTheTable)
{
    std::ifstream file(NB_SOURCE_DIR "/platform/amx/include/nbengine.inc");
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    const std::string source = text.str();
    // Declarations read "native [Tag:]Name(", each at the start of a line.
    std::set<std::string> declared;
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("native ", 0) != 0)
            continue;
        std::string name = line.substr(7, line.find('(') - 7);
        if (const size_t tag = name.find(':'); tag != std::string::npos)
            name.erase(0, tag + 1);
        declared.insert(name);
    }
    EXPECT_EQ(declared, RowNames());
}

} // namespace
