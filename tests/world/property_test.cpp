/*
 * Tests the property classes that hold int, float, string and entity values, each made from a type
 * code by NbProperty::Create. A record is a type byte, the name, a count, and then each value
 * preceded by its index. The tests cover exact bytes and round trips, the save flag, the index
 * rules of setters, getters and RemoveValue, and entity ids looked up through the context. They
 * also cover copies, records of level version 2, and damaged records. ReadRecord is the shared
 * reader.
 */
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "tests/world/record_bytes.h"
#include "world/entity.h"
#include "world/property.h"
#include "world/world_context.h"

namespace {

// Makes a property of class T with the given name, ready for Add calls.
template <typename T> std::unique_ptr<T> Named(const std::string& name)
{
    auto property = std::make_unique<T>();
    property->Name = name;
    return property;
}

// Reads the type byte, creates the matching class and loads the rest of the record. It returns
// nullptr for an unknown code and then leaves ok untouched. Otherwise ok is true only if loading
// succeeded and the stream stopped exactly at the record's end, so unread trailing bytes also
// count as failure.
std::unique_ptr<NbProperty> ReadRecord(const std::string& bytes, bool* ok = nullptr)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    NbStreamReader reader(in);
    auto property = NbProperty::Create(reader.ReadByte());
    if (property == nullptr)
        return nullptr;
    bool loaded = property->LoadFromStream(reader);
    if (ok != nullptr)
        *ok = loaded && in.TellI() == static_cast<wxFileOffset>(bytes.size());
    return property;
}

} // namespace

TEST(Property, IntRecordHasTheDocumentedBytes)
{
    NbBasicWorldContext context;
    auto hp = Named<NbPropertyInt>("hp");
    hp->AddInt(7);
    hp->AddInt(-1);
    // The bytes are: type 01, name length 2 and "hp", count 2, then index 0 with value 7 and index
    // 1 with value -1. All 32-bit fields are little-endian.
    EXPECT_EQ(Hex(SavedBytes(*hp)),
        "01 02 00 00 00 68 70 02 00 00 00 00 00 00 00 07 00 00 00 01 00 00 00 FF FF FF FF");
}

TEST(Property, EveryValueClassRoundTripsItsRecord)
{
    NbBasicWorldContext context;
    auto ints = Named<NbPropertyInt>("i");
    // The int minimum, a value like -1e300 that no single float can hold, an empty name and a
    // string with an embedded NUL all test that nothing is narrowed or cut.
    ints->AddInt(std::numeric_limits<int32_t>::min());
    ints->AddInt(42);
    auto floats = Named<NbPropertyFloat>("f");
    floats->AddFloat(0.1);
    floats->AddFloat(-1e300);
    auto strings = Named<NbPropertyString>("");
    strings->AddString("abc");
    strings->AddString("");
    strings->AddString(std::string("\xE9\0z", 3));
    auto entities = Named<NbPropertyEntity>("e");
    entities->AddEntity(nullptr);
    // 17 is pushed as a raw id with no live entity behind it, beside the 0 stored for the null
    // entry.
    entities->Values.push_back(17);

    for (NbProperty* property : std::initializer_list<NbProperty*> {
             ints.get(), floats.get(), strings.get(), entities.get() }) {
        SCOPED_TRACE(property->GetClassInfo().GetClassName());
        bool ok = false;
        auto back = ReadRecord(SavedBytes(*property), &ok);
        ASSERT_TRUE(back != nullptr);
        EXPECT_TRUE(ok);
        EXPECT_EQ(&back->GetClassInfo(), &property->GetClassInfo());
        EXPECT_EQ(back->Name, property->Name);
        // The save flag comes back set after any read.
        EXPECT_TRUE(back->Save);
        ASSERT_EQ(back->GetCount(), property->GetCount());
        for (int32_t i = 0; i < static_cast<int32_t>(property->GetCount()); ++i) {
            EXPECT_EQ(back->GetInt(i), property->GetInt(i));
            EXPECT_EQ(back->GetString(i), property->GetString(i));
            double a = back->GetFloat(i), b = property->GetFloat(i);
            // Comparing raw bits instead of values also catches -0.0 and NaN changes.
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "doubles are kept bit for bit";
        }
    }
}

TEST(Property, AClearedSaveFlagWritesNothing)
{
    NbBasicWorldContext context;
    auto hp = Named<NbPropertyInt>("hp");
    hp->AddInt(1);
    hp->Save = false;
    // With Save cleared, neither a value class nor the bare base writes anything, not even the
    // type byte.
    EXPECT_TRUE(SavedBytes(*hp).empty());
    NbProperty bare;
    bare.Name = "x";
    bare.Save = false;
    EXPECT_TRUE(SavedBytes(bare).empty());
    bare.Save = true;
    // The base record holds only the length-prefixed name "x" and has no type byte.
    EXPECT_EQ(Hex(SavedBytes(bare)), "01 00 00 00 78") << "the base writes its name only";
}

// An index below the count overwrites that entry. Any other index appends, including negatives,
// which act as very large unsigned numbers. So -1 on {10, 20} gives {10, 20, 5}, while 1 gives
// {10, 5}.
TEST(Property, SettersFollowTheUnsignedIndexRule)
{
    struct Case {
        int32_t Index;
        std::vector<int32_t> Expected;
    } cases[] = {
        { -1, { 10, 20, 5 } },
        { 2, { 10, 20, 5 } },
        { 7, { 10, 20, 5 } },
        { std::numeric_limits<int32_t>::min(), { 10, 20, 5 } },
        { 0, { 5, 20 } },
        { 1, { 10, 5 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Index);
        NbPropertyInt ints;
        ints.Values = { 10, 20 };
        ints.SetInt(5, c.Index);
        EXPECT_EQ(ints.Values, c.Expected);

        NbPropertyString strings;
        strings.Values = { "10", "20" };
        strings.SetString("5", c.Index);
        std::vector<std::string> expectedStrings;
        for (int32_t v : c.Expected)
            expectedStrings.push_back(std::to_string(v));
        EXPECT_EQ(strings.Values, expectedStrings);

        NbPropertyFloat floats;
        floats.Values = { 10, 20 };
        floats.SetFloat(5, c.Index);
        EXPECT_EQ(floats.Values, std::vector<double>(c.Expected.begin(), c.Expected.end()));
    }
}

TEST(Property, GettersGiveDefaultsOutOfRangeAndForOtherTypes)
{
    NbBasicWorldContext context;
    NbPropertyInt ints;
    ints.Values = { 3, 4 };
    NbPropertyString strings;
    strings.Values = { "a", "b" };
    NbPropertyFloat floats;
    floats.Values = { 1.5, 2.5 };

    // Negative and past-the-end indexes read as 0, "" or 0.0.
    EXPECT_EQ(ints.GetInt(-1), 0);
    EXPECT_EQ(ints.GetInt(2), 0);
    EXPECT_EQ(ints.GetInt(1), 4);
    EXPECT_EQ(strings.GetString(2), "");
    EXPECT_EQ(floats.GetFloat(2), 0.0);
    // Each class answers the accessors of the others with neutral defaults.
    EXPECT_EQ(ints.GetFloat(0), 0.0);
    EXPECT_EQ(ints.GetString(0), "");
    EXPECT_EQ(ints.GetEntity(0), nullptr);
    EXPECT_EQ(strings.GetInt(0), 0);
    EXPECT_EQ(floats.GetInt(0), 0);
    EXPECT_EQ(floats.GetString(0), "");
    // Setters and adders of another type change nothing, so both counts stay at 2.
    strings.SetInt(9, -1);
    strings.AddEntity(nullptr);
    ints.SetString("x", -1);
    EXPECT_EQ(strings.GetCount(), 2u);
    EXPECT_EQ(ints.GetCount(), 2u);
}

TEST(Property, RemoveValueShiftsLaterValuesAndIgnoresOutOfRange)
{
    NbPropertyInt ints;
    ints.Values = { 3, 4 };
    // Index 2 (the count) and -1 are both ignored, and removing index 0 shifts 4 down into its
    // place.
    ints.RemoveValue(2);
    ints.RemoveValue(-1);
    EXPECT_EQ(ints.Values, (std::vector<int32_t> { 3, 4 }));
    ints.RemoveValue(0);
    EXPECT_EQ(ints.Values, (std::vector<int32_t> { 4 }));
}

TEST(Property, EntityValuesAreIdsLookedUpAtEveryRead)
{
    NbBasicWorldContext context;
    NbPropertyEntity refs;
    {
        NbEntity target;
        target.Id = 12;
        context.Entities[12] = &target;
        // Values are stored as ids: the target stores 12 and a null entity stores 0. GetEntity
        // looks the id up in context.Entities on every call.
        refs.SetEntity(&target, -1);
        refs.SetEntity(nullptr, -1);
        EXPECT_EQ(refs.GetEntity(0), &target);
        EXPECT_EQ(refs.GetInt(0), 12);
        EXPECT_EQ(refs.GetEntity(1), nullptr);
        EXPECT_EQ(refs.GetInt(1), 0);
    }
    // The entity is gone (and out of the level's map): the id stays, the entity does not.
    EXPECT_EQ(refs.GetEntity(0), nullptr);
    EXPECT_EQ(refs.GetInt(0), 12);
    // An id of something that is not a live level entity (a tile, say) reads as none.
    NbEntity tile;
    tile.Id = 30;
    // This overwrites entry 0. An id missing from context.Entities reads as no entity.
    refs.SetEntity(&tile, 0);
    EXPECT_EQ(refs.GetEntity(0), nullptr);
}

TEST(Property, CopyAppendsValuesAndAlwaysSetsTheSaveFlag)
{
    NbPropertyInt source;
    source.Name = "hp";
    source.Values = { 3, 4 };
    source.Save = false;
    // The copy keeps the class, name and values, and its Save is true even though the source's is
    // false.
    auto copy = source.MakeCopy();
    EXPECT_TRUE(copy->IsKindOf(NbPropertyInt::ClassInfo));
    EXPECT_EQ(copy->Name, "hp");
    EXPECT_TRUE(copy->Save);
    EXPECT_EQ(copy->GetCount(), 2u);

    NbPropertyInt target;
    target.Values = { 1 };
    // CopyFrom appends rather than replaces, so {1} plus {3, 4} gives {1, 3, 4}.
    target.CopyFrom(source);
    EXPECT_EQ(target.Values, (std::vector<int32_t> { 1, 3, 4 }));
}

TEST(Property, OldLevelsReadALeadingValueAndSingleFloats)
{
    NbBasicWorldContext context;
    // In version 2 records, one leading value follows the name before the count, and floats take
    // four bytes. For example, lead 9, count 2, then -5 and 6 reads as {9, -5, 6}. An empty
    // leading string is dropped.
    context.Version = 2;
    struct Case {
        const char* Name;
        std::string Bytes;
        std::vector<std::string> Expected;
    } cases[] = {
        { "int", RecordBytes().Byte(1).Str("n").I32(9).U32(2).I32(0).I32(-5).I32(1).I32(6).Bytes,
            { "9", "-5", "6" } },
        { "float", RecordBytes().Byte(2).Str("n").F32(0.5f).U32(1).I32(0).F32(-2.25f).Bytes,
            { "0.5", "-2.25" } },
        { "entity", RecordBytes().Byte(4).Str("n").I32(3).U32(0).Bytes, { "3" } },
        { "string", RecordBytes().Byte(3).Str("n").Str("lead").U32(1).I32(0).Str("x").Bytes,
            { "lead", "x" } },
        { "empty leading string is not kept",
            RecordBytes().Byte(3).Str("n").Str("").U32(2).I32(0).Str("").I32(1).Str("y").Bytes,
            { "", "y" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        bool ok = false;
        auto property = ReadRecord(c.Bytes, &ok);
        ASSERT_TRUE(property != nullptr);
        EXPECT_TRUE(ok);
        std::vector<std::string> values;
        for (uint32_t i = 0; i < property->GetCount(); ++i) {
            int32_t index = static_cast<int32_t>(i);
            if (property->IsKindOf(NbPropertyFloat::ClassInfo)) {
                char text[32];
                // Floats are printed with %g so that 0.5 and -2.25 compare as short text.
                std::snprintf(text, sizeof text, "%g", property->GetFloat(index));
                values.push_back(text);
            } else if (property->IsKindOf(NbPropertyString::ClassInfo)) {
                values.push_back(property->GetString(index));
            } else {
                values.push_back(std::to_string(property->GetInt(index)));
            }
        }
        EXPECT_EQ(values, c.Expected);
    }
}

// Each record declares more data than the stream holds. Reading must fail yet still return the
// property, with at most the one entry actually present, instead of reserving the declared count.
TEST(Property, DamagedRecordsEndAtTheEndOfTheStream)
{
    NbBasicWorldContext context;
    const std::string cases[] = {
        // A count of four thousand million entries with one present.
        RecordBytes().Byte(1).Str("n").U32(0xFFFFFFFF).I32(0).I32(1).Bytes,
        // A name longer than the stream.
        RecordBytes().Byte(3).U32(0x7FFFFFFF).Raw("ab").Bytes,
        // A string value longer than the stream.
        RecordBytes().Byte(3).Str("s").U32(1).I32(0).U32(1u << 30).Bytes,
        // Cut inside a double.
        RecordBytes().Byte(2).Str("f").U32(1).I32(0).Raw("\1\2\3").Bytes,
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(Hex(bytes));
        bool ok = true;
        auto property = ReadRecord(bytes, &ok);
        ASSERT_TRUE(property != nullptr);
        EXPECT_FALSE(ok);
        EXPECT_LE(property->GetCount(), 1u);
    }
}

// Codes 1 to 4 each give their own class, whose TypeCode returns the same code. Each class is a
// kind of NbProperty and of no sibling class. Codes 0 and 5 give nullptr.
TEST(Property, ClassRecordsNameTheClassesAndTheirBase)
{
    struct Case {
        uint8_t Code;
        const NbClassInfo* Info;
        const char* Name;
    } cases[] = {
        { 1, &NbPropertyInt::ClassInfo, "NbPropertyInt" },
        { 2, &NbPropertyFloat::ClassInfo, "NbPropertyFloat" },
        { 3, &NbPropertyString::ClassInfo, "NbPropertyString" },
        { 4, &NbPropertyEntity::ClassInfo, "NbPropertyEntity" },
    };
    for (const Case& c : cases) {
        auto property = NbProperty::Create(c.Code);
        ASSERT_TRUE(property != nullptr);
        EXPECT_EQ(property->TypeCode(), c.Code);
        EXPECT_STREQ(property->GetClassInfo().GetClassName(), c.Name);
        EXPECT_TRUE(property->IsKindOf(*c.Info));
        EXPECT_TRUE(property->IsKindOf(NbProperty::ClassInfo));
        for (const Case& other : cases) {
            if (&other != &c) {
                EXPECT_FALSE(property->IsKindOf(*other.Info));
            }
        }
    }
    EXPECT_EQ(NbProperty::Create(0), nullptr);
    EXPECT_EQ(NbProperty::Create(5), nullptr);
}
