/*
 * Checks how records become JSON and come back, driven by each record's Reflect, which names its
 * fields to whichever visitor is writing or reading. Reading comes in two forms. The strict one
 * throws BadFormat at the first thing it cannot take, naming the source and the place. The record
 * by record one starts from values already held, takes what it can and lists the rest as faults,
 * throwing only when the text as a whole is no record. The parsed JSON document underneath is
 * tested at the end.
 */
#include "engine/serialization/RecordSerializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Engine::FromJson;
using Engine::ToJson;

// Stored as its number, so renaming an entry leaves saved texts readable but renumbering one does
// not. Big is 7 so that a value differing from its position is tried too.
enum class Kind : int32_t { None = 0, Big = 7 };

struct Inner {
    std::optional<std::string> _guid;
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        // The last argument is an older name, accepted when reading; writing uses "_guid" alone.
        v.Field("_guid", self._guid, "Guid");
    }
    bool operator==(const Inner&) const = default;
};

// One field of each sort the serializer handles, with defaults that the tests compare against when
// a key is absent.
struct Everything {
    bool flag = false;
    int32_t count = 0;
    uint32_t amount = 0;
    int64_t big = 0;
    float volume = 0.0f;
    double precise = 0.0;
    std::string text;
    Kind kind = Kind::None;
    Inner inner;
    std::vector<Inner> inners;
    std::vector<std::string> texts;
    std::vector<bool> flags;

    // One function serves both directions: Self is const when writing and not when reading. The
    // order of the Field calls is the order of the keys in the text, so moving a line changes the
    // output.
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("flag", self.flag);
        v.Field("count", self.count);
        v.Field("amount", self.amount);
        v.Field("big", self.big);
        v.Field("volume", self.volume);
        v.Field("precise", self.precise);
        v.Field("text", self.text);
        v.Field("kind", self.kind);
        v.Field("inner", self.inner);
        v.Field("inners", self.inners);
        v.Field("texts", self.texts);
        v.Field("flags", self.flags);
    }
    // A field added to the struct but not to Reflect makes a round trip fail here, as soon as a
    // case gives it a value other than its default.
    bool operator==(const Everything&) const = default;
};

struct RoundTripCase {
    const char* name;
    Everything record;
};

// GoogleTest finds this by its argument type and prints the case's name instead of the bytes of
// the record.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

// Lets a case state just the fields that differ from the defaults.
Everything With(std::function<void(Everything&)> change) {
    Everything e;
    change(e);
    return e;
}

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, ReadsBackWhatItWrote) {
    const Everything& original = GetParam().record;
    const std::string json = ToJson(original);
    EXPECT_EQ(FromJson<Everything>(json), original) << json;
    // Comparing the texts as well catches a difference that == would let pass, such as 0 and -0.
    EXPECT_EQ(ToJson(FromJson<Everything>(json)), json);
}

INSTANTIATE_TEST_SUITE_P(
    RecordSerializer, RoundTrip,
    ::testing::Values(RoundTripCase{"Defaults", Everything{}},
                      RoundTripCase{"Extremes", With([](Everything& e) {
                                        e.count = std::numeric_limits<int32_t>::min();
                                        e.amount = std::numeric_limits<uint32_t>::max();
                                        // The largest int64_t, 9223372036854775807, has no exact
                                        // double: passing through one would round it up to 2^63.
                                        // Whole numbers must therefore be read as integers.
                                        e.big = std::numeric_limits<int64_t>::max();
                                        e.kind = Kind::Big;
                                    })},
                      RoundTripCase{"FloatsReadBackToTheSameBits", With([](Everything& e) {
                                        e.volume = 0.1f + 0.2f;
                                        // A third has no finite form in binary or decimal; it
                                        // takes up to 17 significant digits for a double, and 9
                                        // for a float, to get the same bits back.
                                        e.precise = 1.0 / 3.0;
                                    })},
                      RoundTripCase{"TinyAndHugeFloats", With([](Everything& e) {
                                        e.volume = std::numeric_limits<float>::denorm_min();
                                        e.precise = std::numeric_limits<double>::max();
                                    })},
                      RoundTripCase{"EscapesInTexts", With([](Everything& e) {
                                        // Covers what JSON must escape (quote, backslash, newline,
                                        // tab, a bare control character) beside a slash and
                                        // multi-byte letters, which need no escape.
                                        e.text = "say \"hi\" \\ back\nslash/\t\x01 and ünïcödé";
                                        e.texts = {"", "{\"nested\":\"json\"}"};
                                    })},
                      RoundTripCase{"AbsentAndEmptyTextsStayApart", With([](Everything& e) {
                                        // An absent text is written as null and an empty one as
                                        // "", so the optional comes back in the state it had.
                                        e.inner._guid = "";
                                        e.inners = {Inner{std::nullopt}, Inner{"abc"}, Inner{""}};
                                    })},
                      RoundTripCase{"ListsOfFlags", With([](Everything& e) {
                                        e.flags = {true, false, true};
                                    })}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordSerializer, WritesCompactKeysInDeclarationOrder) {
    Everything e;
    e.flag = true;
    e.amount = 5;
    e.volume = 1.5f;
    e.inner._guid = "g";
    e.inners = {Inner{}};
    // Fields at their defaults are written too, an absent text as null, and whole floating-point
    // values without a decimal point: precise is 0, not 0.0.
    EXPECT_EQ(ToJson(e),
              R"({"flag":true,"count":0,"amount":5,"big":0,"volume":1.5,"precise":0,"text":"",)"
              R"("kind":0,"inner":{"_guid":"g"},"inners":[{"_guid":null}],"texts":[],"flags":[]})");
}

TEST(RecordSerializer, UnknownKeysAreIgnoredMissingKeysKeepDefaultsAliasesRead) {
    Everything base;
    base.count = 9;
    base.text = "kept";
    // Reads over base instead of a fresh record, which is why count stays 9 and text stays "kept".
    // The unknown key is skipped together with the array and object nested in it.
    Engine::FromJsonInto(R"({"mystery":[1,{"a":2}],"amount":3,"inner":{"Guid":"old"}})", base);
    EXPECT_EQ(base.count, 9);
    EXPECT_EQ(base.text, "kept");
    EXPECT_EQ(base.amount, 3u);
    EXPECT_EQ(base.inner._guid, std::optional<std::string>("old"));
    // The current name wins over the old one when both are there.
    auto both = FromJson<Inner>(R"({"Guid":"old","_guid":"new"})");
    EXPECT_EQ(both._guid, std::optional<std::string>("new"));
}

// A record with work to do around storage: items and loaded are not reflected, so the text carries
// nothing but stored.
struct Hooked {
    std::vector<int> items;
    mutable int stored = 0;  // refreshed from the items when stored
    int loaded = 0;
    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("stored", self.stored);
    }
    // Const because writing takes the record as const, which is also why stored has to be mutable.
    void OnBeforeStore() const { stored = static_cast<int>(items.size()); }
    void OnAfterLoad() { loaded = stored * 10; }
};

TEST(RecordSerializer, CallsBeforeStoreAndAfterLoad) {
    Hooked h;
    h.items = {1, 2, 3};
    EXPECT_EQ(ToJson(h), R"({"stored":3})");
    // The hook runs after the fields are filled in: 4 is read first, then 4 * 10 gives 40. Run
    // earlier, it would see 0.
    EXPECT_EQ(FromJson<Hooked>(R"({"stored":4})").loaded, 40);
}

// The mentions text is a part of the message, not the whole, so wording around it may change.
struct MalformedCase {
    const char* name;
    std::string json;
    const char* mentions;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, GivesAClearErrorNamingWhere) {
    try {
        FromJson<Everything>(GetParam().json, "main.save");
        // Reached when bad text was read without complaint. An exception of another type is not
        // caught below and fails the test as well.
        FAIL() << "accepted";
    } catch (const Engine::BadFormat& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("main.save"), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().mentions), std::string::npos) << message;
    }
}

// Each case breaks one rule. The truncated object has 13 characters, so its fault lies at column
// 14, just past the end. An unsigned -1 must be refused, not wrapped to 4294967295, and 1e39 fits
// a double but not a float, whose limit is about 3.4e38. The 100000 brackets must hit the nesting
// limit before recursion can use up the stack. In 012 the number ends after the 0, so the
// complaint is about the 1 that follows.
INSTANTIATE_TEST_SUITE_P(
    RecordSerializer, Malformed,
    ::testing::Values(
        MalformedCase{"Empty", "", "ends where a value was expected"},
        MalformedCase{"Truncated", R"({"flag":true,"text":"abc)", "ends inside a string"},
        MalformedCase{"TruncatedObject", R"({"flag":true,)", "line 1, column 14"},
        MalformedCase{"TrailingText", R"({} {})", "after the end"},
        MalformedCase{"NotAnObject", R"([1,2])", "expected an object, found an array"},
        MalformedCase{"WrongType", R"({"count":"7"})", "at $.count: expected a number"},
        MalformedCase{"WrongNestedType", R"({"inners":[{"_guid":5}]})",
                      "at $.inners[0]._guid: expected a string"},
        MalformedCase{"NegativeUnsigned", R"({"amount":-1})", "from 0 to 4294967295"},
        MalformedCase{"HugeInteger", R"({"count":99999999999})", "from -2147483648 to"},
        MalformedCase{"HugeExponent", R"({"amount":1e40})", "1e40"},
        MalformedCase{"FractionForInteger", R"({"count":1.5})", "whole number"},
        MalformedCase{"FloatOverflow", R"({"volume":1e39})", "does not fit a 32-bit float"},
        MalformedCase{"DeepNesting", std::string(100000, '[') + std::string(100000, ']'),
                      "nesting deeper than"},
        MalformedCase{"BadEscape", R"({"text":"\q"})", "unknown escape"},
        MalformedCase{"LoneSurrogate", R"({"text":"\ud800"})", "surrogate"},
        MalformedCase{"ControlCharacter", "{\"text\":\"a\nb\"}", "must be escaped"},
        MalformedCase{"BareWord", R"({"flag":yes})", "unexpected character 'y'"},
        MalformedCase{"MisspeltLiteral", R"({"flag":tru})", "expected a JSON value"},
        MalformedCase{"LeadingZero", R"({"count":012})", "expected ',' or '}'"}),
    [](const auto& info) { return std::string(info.param.name); });

// The shape of a component's record, read record by record over what the
// component holds.
struct Shelf {
    int32_t count = 0;
    Inner inner;
    std::vector<Inner> inners;
    std::string label;  // newer than the rest: older texts lack it

    // Reading record by record looks here before it reports a key as missing. Other absent keys of
    // a Shelf are reported.
    static constexpr std::string_view kKeysThatMayBeMissing[] = {"label"};

    template <class Self, class V>
    static void Reflect(Self& self, V& v) {
        v.Field("count", self.count);
        v.Field("inner", self.inner);
        v.Field("inners", self.inners);
        v.Field("label", self.label);
    }
    bool operator==(const Shelf&) const = default;
};

// The values differ from a Shelf's defaults, so a field that was kept can be told from one that
// was reset.
const Shelf kHeld{3, Inner{"held"}, {Inner{"old"}}, "kept"};

// The result expected when the list was read but everything else equals what was held.
Shelf HeldWith(std::vector<Inner> inners) {
    Shelf shelf = kHeld;
    shelf.inners = std::move(inners);
    return shelf;
}

struct RecordByRecordCase {
    const char* name;
    std::string json;
    Shelf read;
    const char* fault;  // the one fault reported, or empty for none
    // LeftOut is for a record dropped from a list; cases where a field keeps its held value say
    // kKept instead.
    Engine::RecordFault::Kind kind = Engine::RecordFault::Kind::LeftOut;
};

void PrintTo(const RecordByRecordCase& c, std::ostream* os) {
    *os << c.name;
}

class RecordByRecord : public ::testing::TestWithParam<RecordByRecordCase> {};

// A bad or incomplete record of a list costs only itself; a field elsewhere
// that cannot be read, or is missing, keeps the value it had.
TEST_P(RecordByRecord, TakesWhatItCanAndDescribesTheRest) {
    std::vector<Engine::RecordFault> faults;
    const Shelf read =
        Engine::FromJsonRecordByRecord<Shelf>(GetParam().json, kHeld, faults, "main.save");
    EXPECT_EQ(read, GetParam().read);
    if (*GetParam().fault) {
        // Stops the test when the count is wrong, so that faults[0] below is there to read.
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_NE(faults[0].message.find(GetParam().fault), std::string::npos) << faults[0].message;
        EXPECT_EQ(faults[0].kind, GetParam().kind);
    } else {
        // The message is evaluated only when the check fails, that is, when there is a first fault
        // to show.
        EXPECT_TRUE(faults.empty()) << faults[0].message;
    }
}

constexpr auto kKept = Engine::RecordFault::Kind::ValueKept;

// The index in a fault counts places in the text, not among the records kept. Inside a list a
// missing key drops its record, even for an optional text, though the older name "Guid" counts as
// present. An empty array replaces the held list, while a value that is no array leaves it whole.
// Two keys missing from the same record make one fault, not two.
INSTANTIATE_TEST_SUITE_P(
    RecordSerializer, RecordByRecord,
    ::testing::Values(
        RecordByRecordCase{"AllGood",
                           R"({"count":1,"inner":{"_guid":"i"},"inners":[{"_guid":"a"}]})",
                           Shelf{1, Inner{"i"}, {Inner{"a"}}, "kept"}, ""},
        RecordByRecordCase{
            "WrongTypeInTheMiddle",
            R"({"count":3,"inner":{"_guid":"held"},"inners":[{"_guid":"a"},{"_guid":5},{"_guid":"c"}]})",
            HeldWith({Inner{"a"}, Inner{"c"}}),
            "main.save: at $.inners[1]._guid: expected a string"},
        RecordByRecordCase{"NotARecord",
                           R"({"count":3,"inner":{"_guid":"held"},"inners":[7,{"_guid":"b"}]})",
                           HeldWith({Inner{"b"}}), "at $.inners[0]: expected an object"},
        RecordByRecordCase{"AKeyMissingInARecordOfAList",
                           R"({"count":3,"inner":{"_guid":"held"},"inners":[{},{"Guid":"b"}]})",
                           HeldWith({Inner{"b"}}), R"(at $.inners[0]: "_guid" is missing)"},
        RecordByRecordCase{"WrongTypeOutsideAList",
                           R"({"count":"x","inner":{"_guid":"held"},"inners":[]})", HeldWith({}),
                           "at $.count: expected a number", kKept},
        RecordByRecordCase{"ANestedFieldOutsideAList",
                           R"({"count":3,"inner":{"_guid":5},"inners":[]})", HeldWith({}),
                           "at $.inner._guid: expected a string", kKept},
        RecordByRecordCase{"AListThatIsNone", R"({"count":3,"inner":{"_guid":"held"},"inners":{}})",
                           kHeld, "at $.inners: expected an array, found an object", kKept},
        // The key that may be missing is not named.
        RecordByRecordCase{"KeysMissingOutsideAList", R"({"inners":[]})", HeldWith({}),
                           R"(at $: "count" and "inner" are missing)", kKept}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordSerializer, RecordByRecordStillFailsOnATextThatIsNoRecord) {
    std::vector<Engine::RecordFault> faults;
    // With the root an array, or cut short, there is no record to take fields from, so these throw
    // instead of adding a fault.
    EXPECT_THROW(Engine::FromJsonRecordByRecord<Shelf>("[1]", kHeld, faults), Engine::BadFormat);
    EXPECT_THROW(Engine::FromJsonRecordByRecord<Shelf>("{", kHeld, faults), Engine::BadFormat);
    // Read whole, missing keys are no fault: they keep their defaults.
    EXPECT_EQ(FromJson<Shelf>(R"({"count":2})").count, 2);
}

TEST(Json, NonFiniteFloatsAreWrittenAsNamedStringsAndReadBack) {
    Everything e;
    // JSON has no number for infinity or NaN, hence the strings. NaN is unequal even to itself, so
    // the round trip cases, which compare with ==, could not cover it.
    e.volume = std::numeric_limits<float>::infinity();
    e.precise = std::nan("");
    auto back = FromJson<Everything>(ToJson(e));
    EXPECT_TRUE(std::isinf(back.volume));
    EXPECT_TRUE(std::isnan(back.precise));
}

TEST(Json, KeepsMemberOrderAndDumpsIndented) {
    auto doc = Engine::ParseJson(R"({"b":1,"a":[true,null],"c":{"x":"\u00e9\ud83d\ude00"}})");
    EXPECT_EQ(doc.Members()[0].first, "b");
    EXPECT_EQ(doc.Find("c")->Find("x")->Text(), "\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(doc.Dump(), R"({"b":1,"a":[true,null],"c":{"x":"é😀"}})");
    // The argument is the number of spaces for each level; without it the text stays on one line.
    EXPECT_EQ(Engine::ParseJson(R"({"a":[1]})").Dump(2), "{\n  \"a\": [\n    1\n  ]\n}");
}

}  // namespace
