/*
 * Checks the JSON reader, the writer and the value types: which texts are accepted, how numbers
 * convert, and how values are written, copied and edited. Two object forms are covered, mValue
 * with members sorted by name and Value with members in the order they were first added. Fixed
 * tables pin exact results, while other tests compare with an independent reference such as
 * std::from_chars, RapidJSON, std::map or a tree built in both forms at once. The random tests use
 * fixed seeds, so a failure repeats on the next run.
 */
#include "Utilities/JsonSpirit.h"
#include "Math/RandomNumberGenerator.h"
#include "Support/LogCapture.h"
#include "Support/TestJson.h"

#include <gtest/gtest.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

using namespace json_spirit;

namespace
{
} // namespace

// Different spellings of the same data end as one text: members sorted, spaces dropped, numbers in
// one notation. A real keeps a decimal point even when it is whole, so 1.0 does not become 1 and
// 1e20 becomes 1.0e+20.
TEST(JsonSpirit, ReadThenWriteGivesCanonicalText)
{
    struct Case
    {
        const char* input;
        const char* output;
    };
    const Case cases[] = {
        {R"({ "b" : 1, "a" : [true, false, null], "c": {"z": "x", "y": {}} })",
         R"({"a":[true,false,null],"b":1,"c":{"y":{},"z":"x"}})"},
        {"[1, 1.0, -0.5, 1e20, 0.1, 100.0, -0.0, 2.5e-7]", "[1,1.0,-0.5,1.0e+20,0.1,100.0,-0.0,2.5e-07]"},
        {"[18446744073709551615, -9223372036854775808, 9223372036854775807, 4294967296]",
         "[18446744073709551615,-9223372036854775808,9223372036854775807,4294967296]"},
        {"  \"tab\\tquote\\\"slash\\\\/nl\\n\\u0001\\u001f\"  ", R"("tab\tquote\"slash\\/nl\n\u0001\u001F")"},
        {R"("\u00e9\ud83d\ude00 caf\u00C9")", "\"\xC3\xA9\xF0\x9F\x98\x80 caf\xC3\x89\""},
        {"\"h\xC3\xA9llo\"", "\"h\xC3\xA9llo\""},
        {R"({"a":1,"a":{"x":2},"a":3})", R"({"a":3})"},
        // Numbers past 64 bits become reals; exact conversion; underflow reads as zero.
        {"[18446744073709551615922, 0.1000000000000000055511151231257827, 1e-400, -2E-999, 0.0e5]",
         "[1.844674407370955e+22,0.1,0.0,-0.0,0.0]"},
        {"[12345e-330, 0.00001e-320, -123.4e-330]", "[0.0,0.0,-0.0]"},
        {"[[[[[]]]]]", "[[[[[]]]]]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(write(ParseJson(c.input), remove_trailing_zeros), c.output) << c.input;
}

TEST(JsonSpirit, IntegersAndRealsStayDistinct)
{
    mValue value = ParseJson("[3, 3.0, 18446744073709551615, -9223372036854775808, 7]");
    const mArray& a = value.get_array();
    // The spelling decides the type, not the amount: 3 and 3.0 compare unequal although both
    // convert to the real 3.0.
    EXPECT_EQ(a[0].type(), int_type);
    EXPECT_EQ(a[1].type(), real_type);
    EXPECT_NE(a[0], a[1]);
    // Marks an integer too large for int64, such as 2^64 - 1 here. The next element, -2^63, still
    // fits and is a plain int.
    EXPECT_TRUE(a[2].is_uint64());
    EXPECT_EQ(a[2].get_uint64(), std::numeric_limits<uint64_t>::max());
    EXPECT_FALSE(a[3].is_uint64());
    EXPECT_EQ(a[3].get_int64(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(a[4], mValue(7u)); // an unsigned value in the int64 range is a plain int

    EXPECT_EQ(a[0].get_real(), 3.0);
    // No double holds 2^64 - 1, so both sides round to 2^64. The conversion has to start from the
    // unsigned value, as the same bits taken as signed would give -1.
    EXPECT_EQ(a[2].get_real(), 18446744073709551615.0);
    EXPECT_EQ(a[0].get_value<int>(), 3);
    EXPECT_EQ(a[1].get_value<double>(), 3.0);
    // An integer may be read as a real, but a real is refused as an integer even when it is whole,
    // like 3.0. The catch block is there to check the message as well as the type of the
    // exception.
    try
    {
        a[1].get_int();
        FAIL() << "get_int on a real must throw";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "value type is real not int");
    }
    EXPECT_THROW(mValue().get_obj(), std::runtime_error);
    EXPECT_THROW(mValue("x").get_bool(), std::runtime_error);
    EXPECT_THROW(mValue(true).get_value<std::string>(), std::runtime_error);
}

// Short numbers are converted by a quicker path than long ones; both give what the standard
// conversion gives, to the bit.
TEST(JsonSpirit, NumbersReadAsTheStandardConversionReadsThem)
{
    // Lengths run from one digit to the nineteen of the int64 minimum. With no point or exponent,
    // -0 is the integer 0 and loses its sign, unlike the real -0.0 further down.
    const std::string integers[] = {"0",
                                    "-0",
                                    "7",
                                    "-42",
                                    "999999999999999999",
                                    "-999999999999999999",
                                    "1234567890123456789",
                                    "-9223372036854775808"};
    for (const std::string& text : integers)
    {
        SCOPED_TRACE(text);
        int64_t expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        mValue value = ParseJson(text);
        ASSERT_EQ(value.type(), int_type);
        EXPECT_EQ(value.get_int64(), expected);
    }
    // An exponent alone makes a real, so 1e3 belongs here. 9007199254740993.0 is 2^53 + 1, halfway
    // between two doubles, and has to round to the even one, 9007199254740992.
    const std::string reals[] = {
        "0.3", "-0.7", "2.675", "1234.56", "-0.0", "0.00000000000000001", "0.000000000000000001",
        // Digits past 2^53 round once on their way to a double: dividing them then would be off.
        "9860317781472.93258", "442750539.86255251", "-1242.99667724658515", "123456789012345678.5", "1e3",
        "-2.5E-3", "9007199254740993.0"};
    for (const std::string& text : reals)
    {
        SCOPED_TRACE(text);
        double expected = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        mValue value = ParseJson(text);
        ASSERT_EQ(value.type(), real_type);
        // Compared as bits because == treats 0.0 and -0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::bit_cast<uint64_t>(value.get_real()), std::bit_cast<uint64_t>(expected));
    }
}

TEST(JsonSpirit, RealsHaveSixteenSignificantDigits)
{
    struct Case
    {
        double value;
        const char* plain;
        const char* trimmed;
    };
    // Digits count from the first nonzero one, so 123456789.0 gets seven decimals (9 + 7 = 16) and
    // 0.25 gets sixteen. 1844674477030956.0 has sixteen before the point already, and the .0 is
    // added all the same to keep it a real. Trimming also leaves one digit after the point. The
    // largest double needs 17 digits, since 1.797693134862316e+308 would be beyond it.
    const Case cases[] = {
        {1.0, "1.000000000000000", "1.0"},
        {0.25, "0.2500000000000000", "0.25"},
        {-1.5, "-1.500000000000000", "-1.5"},
        {1e20, "1.000000000000000e+20", "1.0e+20"},
        {1.0 / 3.0, "0.3333333333333333", "0.3333333333333333"},
        {0.0, "0.000000000000000", "0.0"},
        {123456789.0, "123456789.0000000", "123456789.0"},
        {1844674477030956.0, "1844674477030956.0", "1844674477030956.0"},
        {1.5e-9, "1.500000000000000e-09", "1.5e-09"},
        // 16 digits would round past the largest double.
        {-DBL_MAX, "-1.7976931348623157e+308", "-1.7976931348623157e+308"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(write(mValue(c.value)), c.plain);
        EXPECT_EQ(write(mValue(c.value), remove_trailing_zeros), c.trimmed);
        mValue back;
        ASSERT_TRUE(read(c.trimmed, back));
        // Were the point trimmed away too, 1.0 would come back as an integer.
        EXPECT_EQ(back.type(), real_type) << c.trimmed;
    }
}

// JSON has no spelling for infinity or NaN, so null is written in their place and a log line
// reports it.
TEST(JsonSpirit, NonFiniteRealsAreNeverWritten)
{
    LogCapture log;
    mObject object{{"inf", std::numeric_limits<double>::infinity()}, {"nan", std::nan("")}, {"ok", 2.0}};
    std::string text = write(mValue(object), remove_trailing_zeros);
    EXPECT_EQ(text, R"({"inf":null,"nan":null,"ok":2.0})");
    EXPECT_TRUE(log.Contains("non-finite real"));
    mValue back;
    // The reader refuses NaN and Infinity, so writing them as they are would make the whole text
    // unreadable and not just one member.
    EXPECT_TRUE(read(text, back));
}

TEST(JsonSpirit, BadTextIsRefusedAndLeavesNull)
{
    // Overflow is judged by the value, not by the exponent alone. The largest double is about
    // 1.797e308, so 1.8e308 fails, as do 0.5e309 (5e308), -0.018e311 (-1.8e309) and 99999e304
    // (9.9999e308). 00000.1e309 would fit as 1e308 and fails for its leading zeros. The two
    // strings with an explicit length keep their NUL and the bytes after it; without the length
    // the first would shrink to {} and be valid.
    const std::string bad[] = {
        "",
        "   ",
        "{",
        "[1,]",
        R"({"a":1}x)",
        "[1] [2]",
        R"({"a" 1})",
        "nul",
        "NaN",
        "-Infinity",
        "1e400",
        "1.8e308",
        "0.5e309",
        "-0.018e311",
        "00000.1e309",
        "99999e304",
        "[18446744073709551615922-33]",
        "'a'",
        R"("\ud800")",
        R"("\x")",
        "\"raw\nnewline\"",
        std::string("{}\0garbage", 10),
        std::string("\"a\0b\"", 5),
        std::string(max_read_depth + 1, '[') + std::string(max_read_depth + 1, ']'),
        std::string(200000, '['),
        std::string(100000, '{'),
    };
    for (const std::string& text : bad)
    {
        // Starts as 5, so a null afterwards shows that the failed read cleared it and did not
        // merely leave it alone.
        mValue value(5);
        EXPECT_FALSE(read(text, value)) << text.substr(0, 40);
        EXPECT_TRUE(value.is_null());
        Value ordered(5);
        EXPECT_FALSE(read(text, ordered)) << text.substr(0, 40);
    }
    // The limit is inclusive: max_read_depth nested arrays are accepted, and the list above holds
    // the text with one more.
    mValue deepest;
    EXPECT_TRUE(read(std::string(max_read_depth, '[') + std::string(max_read_depth, ']'), deepest));
}

// Seeded edits of a text holding every kind of token, escapes and surrogate pairs: the reader
// accepts exactly the texts RapidJSON's reader accepts.
TEST(JsonSpirit, AcceptsWhatRapidJsonAccepts)
{
    const std::string sample =
        R"( {"name":"T\u00e9st \"q\" \\ \/ \b\f\n\r\t \ud83d\ude00","list":[0,-1,2.50,-0.125,true,false,null,)"
        R"([],{}],"nested":{"a":{"b":[1,{"c":"d"}]}},"esc\u0041ped":"x\u0000y"} )";
    // Pieces that break or complete a token when they land in the sample: single surrogates, a bad
    // hex digit, cut-off keywords, raw control characters, quotes and brackets.
    const char* const pieces[] = {"\"",      "\\", "{",    "}",    "[",       "]",       ",",
                                  ":",       " ",  "\n",   "\\u",  "\\ud800", "\\udc00", "\\uD834\\uDD1E",
                                  "\\u12G4", "-",  ".",    "0",    "01",      "7",       "nul",
                                  "tru",     "\t", "\x01", "\x7f", "\xff",    "\\x",     "/",
                                  "'"};
    MinStd random(17);
    for (int i = 0; i < 5000; ++i)
    {
        std::string text = sample;
        for (uint32_t edits = 1 + random() % 3; edits > 0; --edits)
        {
            // At most three edits remove at most three characters each, so the text never runs
            // empty and the modulo never divides by zero.
            size_t at = random() % text.size();
            const char* piece = pieces[random() % std::size(pieces)];
            switch (random() % 3)
            {
            case 0:
                text.erase(at, 1 + random() % 3);
                break;
            case 1:
                text.insert(at, piece);
                break;
            default:
                // Only the first character of the piece is used, so the longer escapes come down
                // to a lone backslash here.
                text[at] = piece[0];
                break;
            }
        }
        rapidjson::BaseReaderHandler<> anything;
        rapidjson::Reader reader;
        rapidjson::StringStream stream(text.c_str());
        bool accepted = !reader.Parse(stream, anything).IsError();
        mValue sorted;
        ASSERT_EQ(read(text, sorted), accepted) << text;
        Value ordered;
        ASSERT_EQ(read(text, ordered), accepted) << text;
    }
}

TEST(JsonSpirit, OrderedObjectsKeepInsertionOrder)
{
    Value value;
    ASSERT_TRUE(read(R"({"z":1,"a":{"y":true,"b":null},"m":"s","z":2})", value));
    // The second z replaces the value but not the position, so z stays in front with 2.
    EXPECT_EQ(write(value), R"({"z":2,"a":{"y":true,"b":null},"m":"s"})");

    Object built;
    built.emplace_back("second", 2);
    built.emplace_back("first", Array{Value(1.0), Value("x")});
    EXPECT_EQ(write(Value(built), remove_trailing_zeros), R"({"second":2,"first":[1.0,"x"]})");
}

TEST(JsonSpirit, CopiesAreDeepAndMovesEmptyTheSource)
{
    mValue original = ParseJson(R"({"list":[1,{"k":"v"}],"s":"text"})");
    mValue copy = original;
    EXPECT_EQ(copy, original);
    // Edits an array deep inside the copy. If the two shared storage, the original would change
    // along with it and still compare equal.
    copy.get_obj()["list"].get_array().push_back(mValue(false));
    EXPECT_NE(copy, original);

    mValue moved = std::move(copy);
    // Reading the source after the move is intended: the value type promises null there, not just
    // some valid state.
    EXPECT_TRUE(copy.is_null());
    EXPECT_EQ(moved.get_obj().at("s").get_str(), "text");

    // Assigning a member of a value to the value itself.
    moved = moved.get_obj().at("list");
    // The right-hand side lived inside the object that the assignment throws away, so it has to be
    // secured before the old content is released. The false at the end comes from the edit made
    // through copy.
    EXPECT_EQ(write(moved), R"([1,{"k":"v"},false])");
}

TEST(JsonSpirit, RepeatedNamesKeepTheLastValueWhereverTheyStand)
{
    struct Case
    {
        const char* input;
        const char* sorted;
        const char* ordered;
    };
    // In the ordered form a name stays where it first stood and takes its last value: in the first
    // row b leads with [3], then come a and c. A later value replaces the earlier one whole, so in
    // the third row nothing of the first a is merged into the second.
    const Case cases[] = {
        {R"({"b":[1],"a":1,"b":{"x":2},"c":0,"a":"last","b":[3]})", R"({"a":"last","b":[3],"c":0})",
         R"({"b":[3],"a":"last","c":0})"},
        {R"({"a":1,"a":2,"b":3})", R"({"a":2,"b":3})", R"({"a":2,"b":3})"},
        {R"({"a":{"k":1,"k":[2]},"z":{},"a":{"k":3,"j":4}})", R"({"a":{"j":4,"k":3},"z":{}})",
         R"({"a":{"k":3,"j":4},"z":{}})"},
        // Names are compared by all their bytes, a NUL included.
        {R"({"ab":1,"a\u0000":2,"a":3,"a\u0000":4})", R"({"a":3,"a\u0000":4,"ab":1})",
         R"({"ab":1,"a\u0000":4,"a":3})"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(write(ParseJson(c.input)), c.sorted);
        Value ordered;
        ASSERT_TRUE(read(c.input, ordered));
        EXPECT_EQ(write(ordered), c.ordered);
    }
}

TEST(JsonSpirit, NestingCountsObjectsAndArraysAlike)
{
    // Depth levels alternating an object member and an array, around an innermost 7.
    auto nested = [](int depth)
    {
        // Even levels open an object and odd ones an array, and each closer goes in front of the
        // earlier ones so that they match in reverse. nested(3) gives {"k":[{"k":7}]}.
        std::string open, close;
        for (int level = 0; level < depth; ++level)
        {
            open += level % 2 == 0 ? R"({"k":)" : "[";
            close.insert(0, level % 2 == 0 ? "}" : "]");
        }
        return open + "7" + close;
    };
    mValue deepest;
    ASSERT_TRUE(read(nested(max_read_depth), deepest));
    // Walks down with the same even and odd rule, which shows that the nesting was kept and not
    // just accepted.
    const mValue* inner = &deepest;
    for (int level = 0; level < max_read_depth; ++level)
        inner = level % 2 == 0 ? &inner->get_obj().at("k") : &inner->get_array().at(0);
    EXPECT_EQ(inner->get_int(), 7);

    mValue tooDeep(1);
    EXPECT_FALSE(read(nested(max_read_depth + 1), tooDeep));
    EXPECT_TRUE(tooDeep.is_null());
    Value orderedTooDeep(1);
    EXPECT_FALSE(read(nested(max_read_depth + 1), orderedTooDeep));
}

namespace
{
// The same random value in both object forms.
struct BothForms
{
    Value ordered;
    mValue sorted;
};

// Draws each value once and builds both forms from it, so they match by construction. Below depth
// 4 all eight cases are possible, three of them containers; from depth 4 on only the five plain
// kinds remain, which ends the recursion.
BothForms RandomValue(MinStd& random, int depth)
{
    switch (random() % (depth < 4 ? 8 : 5))
    {
    case 0:
        return {};
    case 1:
    {
        bool flag = random() % 2 == 0;
        return {flag, flag};
    }
    case 2:
    {
        const uint64_t edges[] = {0, UINT64_MAX, uint64_t(INT64_MAX), uint64_t(INT64_MAX) + 1};
        uint64_t bits = random() % 2 == 0 ? edges[random() % 4] : uint64_t(random()) << 33 | random();
        // Bits above INT64_MAX become either a large unsigned number or, through the cast below, a
        // negative one: UINT64_MAX turns into -1 and INT64_MAX + 1 into INT64_MIN.
        if (bits > uint64_t(INT64_MAX) && random() % 2 == 0)
            return {bits, bits};
        int64_t number = static_cast<int64_t>(bits);
        return {number, number};
    }
    case 3:
    {
        // Eighths are exact in binary, and values from -5000 to 7499.875 need far fewer than the
        // 16 digits the writer gives, so the text reads back as the very same double.
        double real = static_cast<double>(random() % 100000) / 8.0 - 5000.0;
        return {real, real};
    }
    case 4:
    {
        std::string text = "s" + std::to_string(random() % 1000);
        return {text, text};
    }
    case 5:
    case 6:
    {
        Array ordered;
        mArray sorted;
        for (uint32_t i = random() % 6; i > 0; --i)
        {
            BothForms element = RandomValue(random, depth + 1);
            ordered.push_back(std::move(element.ordered));
            sorted.push_back(std::move(element.sorted));
        }
        return {std::move(ordered), std::move(sorted)};
    }
    default:
    {
        Object ordered;
        mObject sorted;
        // The reader keeps one value per name, so a repeated name would make the expected trees
        // differ from what is read back. It is skipped before a value is drawn for it.
        std::set<std::string> names;
        for (uint32_t i = random() % 7; i > 0; --i)
        {
            std::string name = "n" + std::to_string(random() % 30);
            if (!names.insert(name).second)
                continue;
            BothForms member = RandomValue(random, depth + 1);
            ordered.emplace_back(name, std::move(member.ordered));
            sorted.emplace(name, std::move(member.sorted));
        }
        return {std::move(ordered), std::move(sorted)};
    }
    }
}
} // namespace

// Seeded trees of every kind of value, members written in no particular order, read back
// equal in both object forms.
TEST(JsonSpirit, GeneratedTreesReadBackEqual)
{
    MinStd random(11);
    for (int tree = 0; tree < 300; ++tree)
    {
        BothForms expected = RandomValue(random, 0);
        // Written without trimming, so reals with all their padding zeros are read back too.
        std::string text = write(expected.ordered);
        SCOPED_TRACE(text);
        mValue sorted;
        ASSERT_TRUE(read(text, sorted));
        EXPECT_EQ(sorted, expected.sorted);
        Value ordered;
        ASSERT_TRUE(read(text, ordered));
        EXPECT_EQ(ordered, expected.ordered);
    }
}

// Seeded edits applied alike to a map object and to a std::map, which defines the behaviour:
// inserting never replaces, operator[] adds a null value, erasing by name reports whether the
// name was there, iteration runs in byte order (bytes above 0x7F and NUL included).
TEST(JsonSpirit, MapObjectsEditLikeStdMap)
{
    // The explicit length keeps the NUL; without it this name would be the same as "a". With so
    // few names over 2000 steps, edits often meet a name that is already there.
    const std::string names[] = {"b", "a", "ab", "A", std::string("a\0", 2), "\xC3\xA9", "z", "", "aa"};
    MinStd random(5);
    mObject object;
    std::map<std::string, mValue> reference;
    for (int step = 0; step < 2000; ++step)
    {
        const std::string& name = names[random() % std::size(names)];
        // The step number makes each value unique, so an insertion that wrongly replaced an older
        // value would show.
        mValue value(static_cast<int>(step));
        SCOPED_TRACE(testing::Message() << "step " << step << " name " << name);
        switch (random() % 7)
        {
        case 0:
            EXPECT_EQ(object.insert({name, value}).second, reference.insert({name, value}).second);
            break;
        case 1:
            EXPECT_EQ(object.emplace(name, value).second, reference.emplace(name, value).second);
            break;
        case 2:
            EXPECT_EQ(object.try_emplace(name, value).second, reference.try_emplace(name, value).second);
            break;
        case 3:
            // For a missing name this comparison itself adds a null to both containers, before the
            // next line assigns the value.
            EXPECT_EQ(object[name], reference[name]);
            object[name] = reference[name] = value;
            break;
        case 4:
            EXPECT_EQ(object.erase(name), reference.erase(name));
            break;
        case 5:
            // Erasing by iterator needs an existing element, so the name is looked up first.
            // Erasing a missing name from the reference does nothing.
            if (auto place = object.find(name); place != object.end())
                object.erase(place);
            reference.erase(name);
            break;
        default:
            ASSERT_EQ(object.count(name), reference.count(name));
            if (reference.count(name))
                EXPECT_EQ(object.at(name), reference.at(name));
            else
                EXPECT_THROW(object.at(name), std::out_of_range);
            break;
        }
        auto same = [](const auto& a, const auto& b) { return a.first == b.first && a.second == b.second; };
        // Compares the whole contents in iteration order after every step, so a wrong order or a
        // lost member is caught at the edit that caused it.
        ASSERT_TRUE(std::equal(object.begin(), object.end(), reference.begin(), reference.end(), same));
    }

    // Built from a list, a repeated name keeps its first value.
    mObject listed{{"k", 1}, {"b", 2}, {"k", 3}};
    // The list constructor works like insert and drops the later 3, whereas the reader keeps the
    // last value of a repeated name.
    EXPECT_EQ(write(listed), R"({"b":2,"k":1})");
}
