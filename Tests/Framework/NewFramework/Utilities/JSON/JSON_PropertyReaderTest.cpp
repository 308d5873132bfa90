/*
 * Exercises the reader that fills C++ variables from two JSON sources, a property and an
 * adjustment on top of it. A present property replaces the caller's value, then the adjustment is
 * combined with the result by type: numbers add, strings join, lists append, objects merge and
 * bools OR. Strict reads throw on a missing key unless Optional is set, and on a wrong type in
 * either case, while the IfPresent forms turn both into false. The sources are plain pointers that
 * must outlive the reader. Later tests cover flags, the static merge functions, listeners and
 * walking a list of objects.
 */
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Support/LogCapture.h"
#include "Support/TestJson.h"
#include "Utilities/FlagStringConvertor.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace json_spirit;

namespace
{

// Category 0: bit flags (1 << index); category 1: plain indices.
CFlagStringConvertor MakeConvertor()
{
    const char* const elements[] = {"Water", "Fire", "Earth", "Air", "Light", "Dark", "Ice"};
    const char* const modes[] = {"First", "Last", "Close", "Strong"};
    CFlagStringConvertor convertor;
    convertor.AddCategory(0, elements, 7, CFlagStringConvertor::CATEGORY_BITS);
    convertor.AddCategory(1, modes, 4, CFlagStringConvertor::CATEGORY_INDEX);
    return convertor;
}

// Owns both parsed objects and points the reader at them. A copy's reader would still point into
// the original, so keep one instance in place while reading.
struct Sources
{
    Sources(const std::string& property, const std::string& adjustment)
        : propertyObject(ParseJsonObject(property)), adjustmentObject(ParseJsonObject(adjustment))
    {
        reader.PropertyObject = &propertyObject;
        reader.AdjustmentObject = &adjustmentObject;
    }
    mObject propertyObject;
    mObject adjustmentObject;
    JSON_PropertyReader reader;
};

// start is the value the variable holds before the read. It shows in the result only when the
// property is absent.
template <typename T> T ReadWith(const std::string& property, const std::string& adjustment, T start)
{
    Sources s(property, adjustment);
    s.reader.Read(start, "v");
    return start;
}
} // namespace

TEST(JSON_PropertyReader, CombinesPropertyAndAdjustmentByType)
{
    EXPECT_EQ(ReadWith<int32_t>(R"({"v":5})", R"({"v":3})", 0), 8);
    // With no property the caller's value is the base: 10 + 3 = 13.
    EXPECT_EQ(ReadWith<int32_t>("{}", R"({"v":3})", 10), 13);
    EXPECT_EQ(ReadWith<uint32_t>(R"({"v":4294967295})", "{}", 0u), 0xFFFFFFFFu);
    // The adjustment of an unsigned value may be negative, as long as the sum is not: 5 - 2 = 3.
    EXPECT_EQ(ReadWith<uint32_t>(R"({"v":5})", R"({"v":-2})", 0u), 3u);
    EXPECT_EQ(ReadWith<int64_t>(R"({"v":-9000000000})", R"({"v":1})", 0), -8999999999);
    EXPECT_EQ(ReadWith<uint64_t>(R"({"v":18446744073709551615})", "{}", 0u), 18446744073709551615u);
    EXPECT_THROW(ReadWith<uint64_t>(R"({"v":-5})", "{}", 0u), JSON_IncompatibleTypeException)
        << "a negative number is no unsigned one";
    EXPECT_EQ(ReadWith<double>(R"({"v":7})", "{}", 0.0), 7.0); // integers are numbers
    EXPECT_EQ(ReadWith<float>(R"({"v":0.5})", R"({"v":1})", 0.0f), 1.5f);
    // Bools are ORed, so an adjustment can switch one on but not off, as the next line shows.
    EXPECT_TRUE(ReadWith<bool>(R"({"v":false})", R"({"v":true})", false));
    EXPECT_TRUE(ReadWith<bool>(R"({"v":true})", R"({"v":false})", false));
    EXPECT_EQ(ReadWith<std::string>(R"({"v":"Dart"})", R"({"v":"Pro"})", ""), "DartPro");
    EXPECT_EQ(ReadWith<mArray>(R"({"v":[1,"a"]})", R"({"v":[true]})", {}), (mArray{1, "a", true}));
    // Nested objects merge key by key with the same rules: a is 1 + 2, c is "x" followed by "y",
    // and d, found only in the adjustment, is added.
    EXPECT_EQ(
        ReadWith<mObject>(R"({"v":{"a":1,"b":{"c":"x"}}})", R"({"v":{"a":2,"b":{"c":"y","d":true}}})", {}),
        ParseJsonObject(R"({"a":3,"b":{"c":"xy","d":true}})"));
    // Replaced lists by key, whatever out held.
    EXPECT_EQ(ReadWith<std::vector<double>>(R"({"v":[2,3.5]})", "{}", {1.0}), (std::vector<double>{2, 3.5}));
    // The starting "x" is dropped first; after that the adjustment appends to the property's list.
    EXPECT_EQ(ReadWith<std::vector<std::string>>(R"({"v":["a"]})", R"({"v":["b"]})", {"x"}),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ReadWith<std::vector<uint32_t>>(R"({"v":[1,4294967295]})", "{}", {}),
              (std::vector<uint32_t>{1, 0xFFFFFFFFu}));
}

// A number its type cannot hold, read or summed, is refused: never wrapped, never undefined.
TEST(JSON_PropertyReader, NumbersBeyondTheirTypeAreRefused)
{
    // Runs one case through both forms of read. The type of start picks the overload, so 7u tests
    // uint32_t, 7 tests int32_t and 7.0f tests float.
    const auto refused = [](const std::string& property, const std::string& adjustment, auto start)
    {
        Sources s(property, adjustment);
        const auto kept = start;
        EXPECT_THROW(s.reader.Read(start, "v"), JSON_PropertyException);
        EXPECT_FALSE(s.reader.ReadIfPresent(start, "v"));
        EXPECT_EQ(start, kept) << "a refused read leaves out as it was";
    };
    // Some numbers are too large alone, such as 4294967296, one past the uint32_t maximum. Others
    // fit until summed: 5 - 6 is below 0, 2147483647 + 1 passes the int32_t maximum, and 3e38
    // twice is more than a float can hold.
    const struct
    {
        const char* property;
        const char* adjustment;
    } unsigned32[] = {{R"({"v":-3})", "{}"}, {R"({"v":5})", R"({"v":-6})"}, {R"({"v":4294967296})", "{}"}},
      signed32[] = {{R"({"v":2147483647})", R"({"v":1})"}, {R"({"v":-3000000000})", "{}"}},
      floats[] = {{R"({"v":1e39})", "{}"}, {R"({"v":3e38})", R"({"v":3e38})"}, {R"({"v":-1e300})", "{}"}};
    for (const auto& c : unsigned32)
    {
        SCOPED_TRACE(std::string("uint32 ") + c.property + c.adjustment);
        refused(c.property, c.adjustment, 7u);
    }
    for (const auto& c : signed32)
    {
        SCOPED_TRACE(std::string("int32 ") + c.property + c.adjustment);
        refused(c.property, c.adjustment, 7);
    }
    for (const auto& c : floats)
    {
        SCOPED_TRACE(std::string("float ") + c.property + c.adjustment);
        refused(c.property, c.adjustment, 7.0f);
    }
    // One bad element refuses the whole list; the valid 1 before it is not kept either.
    refused(R"({"v":[1,-1]})", "{}", std::vector<uint32_t>{});
}

// A bounded read keeps the number within its bounds, with a line for each one replaced.
TEST(JSON_PropertyReader, BoundedReadsReplaceWhatIsBeyondWithALine)
{
    LogCapture log;
    Sources s(R"({"count":1000000000,"cost":-5,"speed":1e30,"round":4})", R"({"round":2})");
    s.reader.Source = "Assets/JSON/Test.json";
    uint32_t count = 1;
    s.reader.ReadWithin(count, "count", 0u, 1000u);
    EXPECT_EQ(count, 1000u);
    EXPECT_TRUE(log.Contains("Assets/JSON/Test.json: \"count\" is 1000000000, beyond 0 to 1000; 1000 is used"));
    int32_t cost = 0;
    // A replaced number still counts as read, so the result is true although -5 became 0.
    EXPECT_TRUE(s.reader.ReadWithinIfPresent(cost, "cost", 0, 100));
    EXPECT_EQ(cost, 0);
    EXPECT_TRUE(log.Contains("\"cost\" is -5, beyond 0 to 100; 0 is used"));
    float speed = 0.0f;
    // 1e30 fits in a float, so the bound replaces it; a number beyond the float range would be
    // refused.
    s.reader.ReadWithin(speed, "speed", 0.0f, 500.0f);
    EXPECT_EQ(speed, 500.0f);
    int32_t round = 0;
    // The bounds are tested after the adjustment is added: 4 + 2 = 6.
    s.reader.ReadWithin(round, "round", 1, 10);
    EXPECT_EQ(round, 6) << "the sum is within the bounds";
    // One line each for count, cost and speed, and none for round.
    EXPECT_EQ(log.Lines().size(), 3u);
    int32_t absent = 50;
    // 50 lies above the upper bound of 10 and stays, since nothing was read.
    EXPECT_FALSE(s.reader.ReadWithinIfPresent(absent, "lives", 1, 10));
    EXPECT_EQ(absent, 50) << "a value not read is not bounded";
}

TEST(JSON_PropertyReader, ScalesApplyToRealsOnly)
{
    Sources s(R"({"speed":2.0,"hit":100,"count":4})", R"({"speed":0.5,"extra":8,"count":1})");
    s.reader.PropertyScale = 1.5f;
    s.reader.AdjustmentScale = 2.0f;
    double speed = 0;
    s.reader.Read(speed, "speed");
    // Each source has its own scale, applied before the sum: 2.0 * 1.5 + 0.5 * 2.0 = 4.0.
    EXPECT_EQ(speed, 4.0);
    int32_t count = 0;
    s.reader.Read(count, "count");
    // Integers ignore both scales: 4 + 1 = 5.
    EXPECT_EQ(count, 5);

    s.reader.PropertyScale = 0.625f;
    s.reader.AdjustmentScale = 1.0f;
    double hit = 0;
    s.reader.Read(hit, "hit");
    // The type of the variable decides, not that of the JSON number: 100 is written as an integer
    // but read into a double, so it is scaled.
    EXPECT_EQ(hit, 62.5);
    s.reader.PropertyScale = 1.0f;
    s.reader.AdjustmentScale = 0.625f;
    double extra = 10; // the absent property leaves the caller's value unscaled
    s.reader.Read(extra, "extra");
    // 10 + 8 * 0.625 = 15; only the adjustment is scaled.
    EXPECT_EQ(extra, 15.0);
}

TEST(JSON_PropertyReader, MissingAndMistypedValues)
{
    Sources s(R"({"Name":"x","Half":2.5,"Nothing":null})", "{}");
    int32_t damage = 7;
    try
    {
        s.reader.Read(damage, "Damage");
        FAIL() << "a missing key must throw";
    }
    catch (const JSON_PropertyException& error)
    {
        EXPECT_STREQ(
            error.what(),
            "Error reading property \"Damage\" No property or adjustment could be found by this name");
        // The exception must keep the property name when copied.
        JSON_PropertyException copy = error;
        EXPECT_EQ(copy.GetPropertyName(), "Damage");
    }
    try
    {
        s.reader.Read(damage, "Name");
        FAIL() << "a string read as an integer must throw";
    }
    catch (const JSON_IncompatibleTypeException& error)
    {
        EXPECT_STREQ(error.what(),
                     "Error reading property \"Name\" Type mismatch: attempted to read property using "
                     "incompatible type - ");
    }
    EXPECT_THROW(s.reader.Read(damage, "Half"), JSON_IncompatibleTypeException); // a real is not an integer
    EXPECT_THROW(s.reader.Read(damage, "Nothing"), JSON_IncompatibleTypeException);
    std::vector<std::string> names{"kept"};
    EXPECT_THROW(s.reader.Read(names, "Name"), JSON_IncompatibleTypeException);

    // Optional excuses a missing key only. A list that is not found keeps its old entries instead
    // of being emptied.
    s.reader.Optional = true;
    s.reader.Read(damage, "Damage");
    s.reader.Read(names, "Absent");
    EXPECT_EQ(damage, 7);
    EXPECT_EQ(names, std::vector<std::string>{"kept"});

    // IfPresent: absence and a wrong type both give false and leave out alone.
    s.reader.Optional = false;
    EXPECT_FALSE(s.reader.ReadIfPresent(damage, "Damage"));
    EXPECT_FALSE(s.reader.ReadIfPresent(damage, "Name"));
    EXPECT_EQ(damage, 7);
    std::string name;
    EXPECT_TRUE(s.reader.ReadIfPresent(name, "Name"));
    EXPECT_EQ(name, "x");
    // ReadIfPresent must leave the reader's own setting as it found it, so later strict reads
    // still throw.
    EXPECT_FALSE(s.reader.Optional);
}

TEST(JSON_PropertyReader, AdjustmentOfAnotherTypeIsTheReadersOwnError)
{
    // Inside a merge, deep or shallow, and a plain clash of property and adjustment.
    struct Case
    {
        const char* property;
        const char* adjustment;
    } objectCases[] = {
        {R"({"v":{"a":{"b":1}}})", R"({"v":{"a":"text"}})"},
        {R"({"v":{"a":[1]}})", R"({"v":{"a":{}}})"},
        {R"({"v":{"a":2.5}})", R"({"v":{"a":"x"}})"},
        {R"({"v":{"a":1}})", R"({"v":3})"},
    };
    for (const Case& c : objectCases)
    {
        SCOPED_TRACE(std::string(c.property) + " + " + c.adjustment);
        Sources s(c.property, c.adjustment);
        mObject out = ParseJsonObject(R"({"kept":true})");
        // The reader's own exception type must come out, so callers need not know about the errors
        // json_spirit throws.
        EXPECT_THROW(s.reader.Read(out, "v"), JSON_IncompatibleTypeException);
        EXPECT_FALSE(s.reader.ReadIfPresent(out, "v"));
        // Even with Optional set, a value of the wrong type is an error and not an absence.
        s.reader.Optional = true;
        EXPECT_THROW(s.reader.Read(out, "v"), JSON_IncompatibleTypeException);
        EXPECT_EQ(out, ParseJsonObject(R"({"kept":true})")); // a failed read leaves out as it was
    }
    Sources s(R"({"v":5,"list":["a"]})", R"({"v":"five","list":[1]})");
    int32_t value = 9;
    EXPECT_FALSE(s.reader.ReadIfPresent(value, "v"));
    EXPECT_EQ(value, 9);
    // The property's "a" is readable and only the adjustment's 1 fails, yet neither reaches the
    // list.
    std::vector<std::string> list{"kept"};
    EXPECT_FALSE(s.reader.ReadIfPresent(list, "list"));
    EXPECT_EQ(list, std::vector<std::string>{"kept"});
}

TEST(JSON_PropertyReader, ReadsByIndex)
{
    mArray property = ParseJsonObject(R"({"a":[10,"s",[1.5,2]]})").at("a").get_array();
    mArray adjustment = ParseJsonObject(R"({"a":[5]})").at("a").get_array();
    JSON_PropertyReader reader;
    reader.PropertyArray = &property;
    int32_t first = 0;
    reader.ReadAt(first, 0);
    EXPECT_EQ(first, 10);
    reader.AdjustmentArray = &adjustment;
    reader.ReadAt(first, 0);
    // Read again from both arrays, 10 + 5 = 15; the 10 already in first is replaced, not added to.
    EXPECT_EQ(first, 15);

    std::vector<double> numbers{1};
    reader.AdjustmentArray = nullptr;
    // This differs from a read by key, which drops the old entries.
    reader.ReadAt(numbers, 2); // by index a list appends
    EXPECT_EQ(numbers, (std::vector<double>{1, 1.5, 2}));

    LogCapture log;
    try
    {
        reader.ReadAt(first, 3);
        FAIL() << "an index past the end must throw";
    }
    catch (const JSON_PropertyException& error)
    {
        // For reads by index the property name in the error is the index written as text.
        EXPECT_EQ(error.GetPropertyName(), "3");
        EXPECT_STREQ(error.what(),
                     "Error reading property \"3\" No property or adjustment could be found at this index");
    }
    EXPECT_THROW(reader.ReadAt(first, 1), JSON_IncompatibleTypeException);
    // The json_spirit message about the types goes to the log; the exception carries only the
    // reader's own text.
    EXPECT_TRUE(log.Contains("value type is str not int"));

    EXPECT_FALSE(reader.ReadAtIfPresent(first, -1));
    EXPECT_FALSE(reader.ReadAtIfPresent(first, 3));
    EXPECT_FALSE(reader.ReadAtIfPresent(first, 1)); // wrong type counts as absent
    reader.AdjustmentArray = &adjustment;
    EXPECT_FALSE(reader.ReadAtIfPresent(first, 1)); // at the adjustment array's size
    EXPECT_TRUE(reader.ReadAtIfPresent(first, 0));
    EXPECT_EQ(first, 15);
}

TEST(JSON_PropertyReader, FlagsThroughTheConvertor)
{
    const CFlagStringConvertor convertor = MakeConvertor();
    struct Case
    {
        const char* property;
        const char* adjustment; // nullptr: no adjustment source
        uint64_t start;
        uint32_t category;
        uint64_t expected;
    };
    // Without an adjustment source the flags start from 0, so 0xFF00 is lost and Fire 2 | Ice 64 =
    // 0x42 remains. With one, even an empty object, the new bits are ORed into the start value,
    // giving 0xFF42. Names the convertor does not know add no bits.
    const Case cases[] = {
        {R"({"f":["Fire","Ice"]})", nullptr, 0xFF00, 0, 0x42},
        {R"({"f":["Fire","Ice"]})", "{}", 0xFF00, 0, 0xFF42},
        {R"({"f":"Dark"})", nullptr, 0, 0, 0x20},
        {R"({"f":["Fire"]})", R"({"f":["Air","Unknown"]})", 0, 0, 0x0A},
        {R"({"f":"Fire"})", R"({"f":"Ice"})", 0, 0, 0}, // one string form: "FireIce" is no flag
        {R"({"f":["Last","Strong"]})", nullptr, 0, 1, 1 | 3},
        {"{}", R"({"f":"Earth"})", 1, 0, 0x5},
    };
    for (const Case& c : cases)
    {
        mObject property = ParseJsonObject(c.property);
        mObject adjustment = c.adjustment ? ParseJsonObject(c.adjustment) : mObject();
        JSON_PropertyReader reader;
        reader.PropertyObject = &property;
        reader.AdjustmentObject = c.adjustment ? &adjustment : nullptr;
        uint64_t flags = c.start;
        reader.ReadFlags(flags, "f", &convertor, c.category);
        EXPECT_EQ(flags, c.expected) << c.property << " " << (c.adjustment ? c.adjustment : "-");
    }

    mObject property = ParseJsonObject(R"({"f":["Ice"],"bad":[1]})");
    JSON_PropertyReader reader;
    reader.PropertyObject = &property;
    uint32_t narrow = 0;
    EXPECT_TRUE(reader.ReadFlagsIfPresent(narrow, "f", &convertor, 0));
    EXPECT_EQ(narrow, 0x40u);
    EXPECT_FALSE(reader.ReadFlagsIfPresent(narrow, "absent", &convertor, 0));
    // An array of numbers holds no flag names, so it counts as absent here, while the strict form
    // below throws even with Optional set.
    EXPECT_FALSE(reader.ReadFlagsIfPresent(narrow, "bad", &convertor, 0));
    uint64_t wide = 9;
    EXPECT_THROW(reader.ReadFlags(wide, "absent", &convertor, 0), JSON_PropertyException);
    reader.Optional = true;
    reader.ReadFlags(wide, "absent", &convertor, 0);
    EXPECT_EQ(wide, 9u);
    EXPECT_THROW(reader.ReadFlags(wide, "bad", &convertor, 0), JSON_IncompatibleTypeException);
    EXPECT_TRUE(reader.Optional); // restored after the throw
}

TEST(JSON_PropertyReader, MergeRules)
{
    mObject base = ParseJsonObject(R"({"A":{"x":1,"b":false,"s":"ab","r":1.5,"l":[1],"n":null}})");
    // Covers each rule at once: integers and reals add, an integer may be added to a real (1.5 + 1
    // = 2.5), strings join, arrays append, bools are replaced and missing keys are added. A null
    // in the base stays null whatever the adjustment holds.
    JSON_PropertyReader::MergeObject(
        base, ParseJsonObject(R"({"A":{"x":2,"b":true,"y":"new","s":"c","r":1,"l":[2,3],"n":5},"B":[]})"));
    EXPECT_EQ(base, ParseJsonObject(
                        R"({"A":{"x":3,"b":true,"y":"new","s":"abc","r":2.5,"l":[1,2,3],"n":null},"B":[]})"));

    mValue flag(true);
    JSON_PropertyReader::MergeValue(flag, mValue(false)); // replaced, where a bool read ORs
    EXPECT_EQ(flag, mValue(false));
    mValue big(2147483647);
    // Merged integers wrap: 2147483647 + 1 becomes INT_MIN, where an int32_t read refuses the same
    // sum.
    JSON_PropertyReader::MergeValue(big, mValue(1));
    EXPECT_EQ(big, mValue(INT_MIN));
    mValue text("a");
    // The static functions throw a plain runtime_error on a clash, as they have no property name
    // to report.
    EXPECT_THROW(JSON_PropertyReader::MergeValue(text, mValue(1)), std::runtime_error);

    mArray list{1, 2};
    // Appending a list to itself has to cope with the storage moving as it grows, and must stop
    // after the original two entries.
    JSON_PropertyReader::AppendArray(list, list);
    EXPECT_EQ(list, (mArray{1, 2, 1, 2}));
}

namespace
{
// Stores a copy of each report in order of arrival, so a test can compare the whole sequence at
// once.
struct HeardProperties : JSON_PropertyReader::IListener
{
    void OnProperty(const std::string& key, const mValue& value) override { heard.emplace_back(key, value); }
    std::vector<std::pair<std::string, mValue>> heard;
};
} // namespace

TEST(JSON_PropertyReader, AListenerHearsEachKeyWithTheValueOutHoldsAfterTheRead)
{
    const CFlagStringConvertor convertor = MakeConvertor();
    using tHeard = std::vector<std::pair<std::string, mValue>>;
    for (const bool withSources : {false, true})
    {
        SCOPED_TRACE(withSources ? "read from an object" : "no sources, optional");
        Sources sources(R"({"Count": 3, "Scale": 0.5, "Element": ["Fire", "Ice"]})", "{}");
        JSON_PropertyReader& reader = sources.reader;
        // With no adjustment source ReadFlags drops the starting 1, which is why 66 and not 67 is
        // expected below.
        reader.AdjustmentObject = nullptr;
        if (!withSources)
        {
            // With no sources each read fails to find its key and leaves the variable alone, yet
            // the listener still hears the key. That way a listener can collect every default.
            reader.ClearSources();
            reader.Optional = true;
        }
        HeardProperties listener;
        reader.Listener = &listener;
        uint32_t count = 7;
        float scale = 2.0f;
        uint64_t element = 1;
        std::vector<int32_t> list{4};
        reader.Read(count, "Count");
        reader.ReadIfPresent(scale, "Scale");
        reader.ReadFlags(element, "Element", &convertor, 0);
        reader.ReadIfPresent(list, "List");
        // Flags read from a source are reported twice, first as the JSON names and then as the
        // combined number, 2 | 64 = 66. Without sources only the number is heard. The uint32_t
        // count arrives as uint64_t, and List is absent in both rounds, so its old entry is
        // reported.
        const tHeard expected = withSources
                                    ? tHeard{{"Count", mValue(uint64_t{3})},
                                             {"Scale", mValue(0.5)},
                                             {"Element", mValue(mArray{mValue("Fire"), mValue("Ice")})},
                                             {"Element", mValue(uint64_t{66})},
                                             {"List", mValue(mArray{mValue(4)})}}
                                    : tHeard{{"Count", mValue(uint64_t{7})},
                                             {"Scale", mValue(2.0)},
                                             {"Element", mValue(uint64_t{1})},
                                             {"List", mValue(mArray{mValue(4)})}};
        EXPECT_EQ(listener.heard, expected);
    }
}

// A list of objects read entry by entry: a bad entry, or one its reader refuses, ends the list
// there and keeps what came before; a missing list reads nothing.
TEST(ForEachListedObject, ABadEntryEndsTheListAndKeepsWhatCameBefore)
{
    struct SCase
    {
        const char* file;
        std::vector<std::string> read;
        bool stopped;
    } cases[] = {
        {R"({"Items": [{"N": "a"}, {"N": "b"}]})", {"a", "b"}, false},
        {R"({"Items": []})", {}, false},
        {R"({"Items": [{"N": "a"}, 3, {"N": "c"}]})", {"a"}, true},
        {R"({"Items": [{"N": "a"}, {"N": "refused"}, {"N": "c"}]})", {"a"}, true},
        {R"({"Items": {"N": "a"}})", {}, true},
        {R"({"Other": []})", {}, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::vector<std::string> read;
        const auto stop = ForEachListedObject(ParseJsonObject(c.file), "Items",
                                              [&read](const mObject& entry, size_t index)
                                              {
                                                  const std::string name = entry.at("N").get_str();
                                                  if (name == "refused")
                                                      throw std::runtime_error("refused");
                                                  // Indices count up from 0 without gaps, so each
                                                  // matches the number of names accepted so far.
                                                  EXPECT_EQ(index, read.size());
                                                  read.push_back(name);
                                              });
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(stop.has_value(), c.stopped);
    }
}
