// The native tables: every row of every family is a name of the engine's table with a
// function, no name is bound twice, and the include files declare exactly the rows bound.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// Every row of every family: name -> the families that hold it.
std::map<std::string, std::vector<std::string>> RowsByName()
{
    // Keyed by native name, each value lists the families holding that name in the order
    // GetNativeFamilies yields them; a name repeated inside one family is pushed twice, so a
    // single vector records both kinds of duplicate.
    std::map<std::string, std::vector<std::string>> rows;
    // Each family's rows end at the entry whose name is null, which is why the inner loop tests
    // row->name rather than counting.
    for (const NbNativeFamily& family : GetNativeFamilies())
        for (const AMX_NATIVE_INFO* row = family.Rows; row->name; ++row)
            rows[row->name].push_back(family.Name);
    return rows;
}

std::set<std::string> RowNames()
{
    // The map's keys are already unique, so this set only drops the family lists and keeps the
    // names in sorted order for comparison.
    std::set<std::string> names;
    for (const auto& [name, families] : RowsByName())
        names.insert(name);
    return names;
}

TEST(NativeTable, TheListOfNamesHas190EntriesAnd188Names)
{
    // std::size counts every entry of the array, repeats included, whereas the set below collapses
    // the two repeated entries: 190 minus 2 gives 188.
    EXPECT_EQ(std::size(kTableNames), 190u);
    EXPECT_EQ(std::set<std::string>(std::begin(kTableNames), std::end(kTableNames)).size(), 188u);
}

TEST(NativeTable, EveryRowOfEveryFamilyIsANameOfTheTableWithAFunction)
{
    // Only membership is asked of this set, so the repeated entries of the list make no difference
    // here.
    const std::set<std::string> known(std::begin(kTableNames), std::end(kTableNames));
    for (const NbNativeFamily& family : GetNativeFamilies()) {
        const AMX_NATIVE_INFO* row = family.Rows;
        // The row pointer is declared outside the loop so that once the loop stops it still points
        // at the terminating entry, which the check after the loop needs.
        for (; row->name; ++row) {
            EXPECT_TRUE(known.contains(row->name)) << '"' << row->name << "\" of family "
                                                   << family.Name << " is not a name of the table";
            EXPECT_NE(row->func, nullptr) << row->name;
        }
        // After the loop row is the entry with a null name; its function must be null too, so a
        // terminator that carries a function is reported.
        EXPECT_EQ(row->func, nullptr) << family.Name << " ends with an empty entry";
    }
    // Without this, an empty list of families would let the loop above pass with nothing checked.
    EXPECT_GT(RowNames().size(), 0u);
}

TEST(NativeTable, NoNameIsBoundTwice)
{
    // A vector of two or more means either two families bind the name or one family binds it
    // twice; the message covers both because RowsByName cannot tell them apart.
    for (const auto& [name, families] : RowsByName())
        EXPECT_EQ(families.size(), 1u) << name << " is a row of more than one family, or twice";
}

TEST(NativeTable, NoRowTakesTheNameOfAMachineNative)
{
    const std::set<std::string> ours = RowNames();
    // Both machine tables end with a null-named entry as the families do, and every name in them
    // is looked up among the bound names.
    for (const AMX_NATIVE_INFO* table : { amx_CoreNatives, amx_FloatNatives })
        for (const AMX_NATIVE_INFO* row = table; row->name; ++row)
            EXPECT_FALSE(ours.contains(row->name)) << row->name;
}

// Declarations read "native [Tag:]Name(", each at the start of a line, in the engine's
// include file and the family files it includes.
std::set<std::string> DeclaredNatives()
{
    std::set<std::string> declared;
    // NB_SOURCE_DIR is joined to the literal by string-literal concatenation, so it must expand to
    // a string literal.
    const std::filesystem::path folder = NB_SOURCE_DIR "/platform/amx/include";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        // rfind with position 0 only matches at the start, so this keeps nbengine.inc and files
        // whose names begin with "nb_" and skips all others.
        if (file != "nbengine.inc" && file.rfind("nb_", 0) != 0)
            continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            // A declaration must start its line with "native " exactly; an indented or
            // commented-out declaration is not counted.
            if (line.rfind("native ", 0) != 0)
                continue;
            // Position 7 is just past "native "; for a line "native Float:GetRotate(Float:a)" the
            // substring is "Float:GetRotate", and the erase below leaves "GetRotate".
            std::string name = line.substr(7, line.find('(') - 7);
            if (const size_t tag = name.find(':'); tag != std::string::npos)
                name.erase(0, tag + 1);
            // The set is shared by all files read, so a name declared once in each of two files is
            // also reported as declared twice.
            EXPECT_FALSE(declared.contains(name)) << name << " is declared twice";
            declared.insert(name);
        }
    }
    return declared;
}

TEST(NativeTable, TheIncludeFilesDeclareExactlyTheBoundNatives)
{
    // Set equality fails both for a declared native with no bound row and for a bound row with no
    // declaration.
    EXPECT_EQ(DeclaredNatives(), RowNames());
}

TEST(NativeTable, EveryFamilyIsIncludedByTheEngineIncludeFile)
{
    // The whole file is read into one string, and a family named X passes only if the exact text
    // "#include <nb_X>" appears somewhere in it.
    std::ifstream in(NB_SOURCE_DIR "/platform/amx/include/nbengine.inc");
    std::stringstream text;
    text << in.rdbuf();
    for (const NbNativeFamily& family : GetNativeFamilies())
        EXPECT_NE(
            text.str().find(std::string("#include <nb_") + family.Name + ">"), std::string::npos)
            << family.Name;
}

} // namespace
