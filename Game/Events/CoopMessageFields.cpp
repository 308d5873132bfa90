/*
 * Turns JSON arrays of field values into co-op messages and checks messages against such arrays.
 * Both directions find the record type by its number in CoopRecordTypes, then hand a visitor to
 * the record's Fields method: SFieldsFromJson fills the fields, SFieldsToJson lists them. Fields
 * therefore sets the order of the array, and changing it changes what existing arrays mean.
 */
#include "Game/Events/CoopMessageFields.h"

#include "Game/Events/CoopMessages.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace
{
// Whether the number converts to T: a whole number within T's range for an integer, a finite
// one within the float's for a real.
template <typename T> bool Fits(double number)
{
    // The integer's upper bound is the power of two just past its maximum, tested with <, because
    // a 64-bit maximum has no exact double. For uint8_t that is 256: 255 fits, 256 and 1.5 do not.
    // NaN fails either branch, as its comparisons are false.
    if constexpr (std::is_floating_point_v<T>)
        return std::fabs(number) <= static_cast<double>(std::numeric_limits<T>::max());
    else
        return number >= static_cast<double>(std::numeric_limits<T>::min()) &&
               number < std::ldexp(1.0, std::numeric_limits<T>::digits) && number == std::trunc(number);
}

// Fills fields from a JSON array, in order; a number out of its field's range does not match.
struct SFieldsFromJson
{
    // Held by reference, so the array must outlive the reader.
    const json_spirit::mArray& values;
    size_t next = 0;
    // Once false it stays false: later fields cannot set it back, and the list loop runs only
    // while it is true.
    bool ok = true;
    // Set only along with a false ok, to add the reason to the error text.
    bool doesNotFit = false;

    template <typename T> void operator()(T& value)
    {
        if constexpr (std::is_arithmetic_v<T>)
        {
            if (next >= values.size())
            {
                ok = false;
                return;
            }
            const json_spirit::mValue& json = values[next++];
            if constexpr (std::is_same_v<T, bool>)
            {
                // Takes JSON true or false, not 1 or 0. The && below keeps get_bool from being
                // called on another type.
                ok = ok && json.type() == json_spirit::bool_type;
                value = ok && json.get_bool();
            }
            else if (json.type() != json_spirit::int_type && json.type() != json_spirit::real_type)
                ok = false;
            else if (!Fits<T>(json.get_real()))
                ok = false, doesNotFit = true;
            else
                value = static_cast<T>(json.get_real());
        }
        else if constexpr (std::is_same_v<T, std::string>)
        {
            // The bounds test must precede values[next], which would otherwise read past the end.
            ok = ok && next < values.size() && values[next].type() == json_spirit::str_type;
            if (ok)
                value = values[next++].get_str();
        }
        else
            ReadList(value);
    }

    template <typename T> void ReadList(std::vector<T>& list)
    {
        if (next >= values.size() || values[next].type() != json_spirit::array_type)
        {
            ok = false;
            return;
        }
        const json_spirit::mArray& items = values[next++].get_array();
        list.assign(items.size(), T{});
        for (size_t i = 0; i < items.size() && ok; ++i)
        {
            if constexpr (CoopRecordDetail::IsPlainField<T>)
            {
                // Reads one value from the same array, starting at i: for items 4, 5, 6 and i = 1
                // it takes the 5.
                SFieldsFromJson item{items, i};
                item(list[i]);
                ok = item.ok;
                doesNotFit = item.doesNotFit;
            }
            else
            {
                if (items[i].type() != json_spirit::array_type)
                {
                    ok = false;
                    return;
                }
                // An entry has an array of its own, which must be used up: three values for a
                // two-field entry leave next at 2 and fail.
                SFieldsFromJson entry{items[i].get_array()};
                list[i].Fields(entry);
                ok = entry.ok && entry.next == entry.values.size();
                doesNotFit = entry.doesNotFit;
            }
        }
    }
};

// Appends fields to a JSON array, in order.
struct SFieldsToJson
{
    json_spirit::mArray& values;

    template <typename T> void operator()(T& value)
    {
        // Tested before the arithmetic case, which bool also meets; there true would become 1.0
        // and no longer equal a JSON true.
        if constexpr (std::is_same_v<T, bool>)
            values.emplace_back(value);
        else if constexpr (std::is_arithmetic_v<T>)
            values.emplace_back(static_cast<double>(value));
        else if constexpr (std::is_same_v<T, std::string>)
            values.emplace_back(value);
        else
        {
            json_spirit::mArray list;
            for (auto& item : value)
            {
                using Item = std::decay_t<decltype(item)>;
                if constexpr (std::is_same_v<Item, std::string>)
                    list.emplace_back(item);
                else if constexpr (std::is_arithmetic_v<Item>)
                    list.emplace_back(static_cast<double>(item));
                else
                {
                    json_spirit::mArray entry;
                    SFieldsToJson writer{entry};
                    item.Fields(writer);
                    list.emplace_back(entry);
                }
            }
            values.emplace_back(list);
        }
    }
};

bool SameFieldValue(const json_spirit::mValue& expected, const json_spirit::mValue& actual)
{
    // A null in the expected values matches anything, inside nested lists too.
    if (expected.is_null())
        return true;
    const auto numeric = [](const json_spirit::mValue& v)
    { return v.type() == json_spirit::int_type || v.type() == json_spirit::real_type; };
    // Integer and real compare by value, so 3 equals 3.0. 2.5 and 2.50005 also match, 2.5 and
    // 2.501 do not.
    if (numeric(expected) && numeric(actual))
        return std::fabs(expected.get_real() - actual.get_real()) < 1e-4;
    if (expected.type() == json_spirit::array_type && actual.type() == json_spirit::array_type)
    {
        const auto& a = expected.get_array();
        const auto& b = actual.get_array();
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!SameFieldValue(a[i], b[i]))
                return false;
        return true;
    }
    return expected == actual;
}

template <size_t I>
bool WriteFromFieldsAt(int32_t number, const json_spirit::mArray& fields, CNetworkMessage& out,
                       std::string& error)
{
    // The walk over the record types ends here, past the last one, when no Number matched.
    if constexpr (I == std::tuple_size_v<CoopRecordTypes>)
    {
        error = "no co-op message " + std::to_string(number);
        return false;
    }
    else
    {
        using Record = std::tuple_element_t<I, CoopRecordTypes>;
        if (Record::Number != number)
            return WriteFromFieldsAt<I + 1>(number, fields, out, error);
        Record record;
        SFieldsFromJson reader{fields};
        record.Fields(reader);
        // Catches too few values through ok and too many through next. out is written only after
        // this test, so a failure leaves it as it was.
        if (!reader.ok || reader.next != fields.size())
        {
            error = "the fields of co-op message " + std::to_string(number) + " do not match its record" +
                    (reader.doesNotFit ? ": a number does not fit its field" : "");
            return false;
        }
        out = WriteCoopRecord(record);
        return true;
    }
}

template <size_t I>
bool FieldsOfMessageAt(const CNetworkMessage& message, int32_t number, json_spirit::mArray& out)
{
    if constexpr (I == std::tuple_size_v<CoopRecordTypes>)
        return false;
    else
    {
        using Record = std::tuple_element_t<I, CoopRecordTypes>;
        if (Record::Number != number)
            return FieldsOfMessageAt<I + 1>(message, number, out);
        std::optional<Record> record = ReadCoopRecord<Record>(message);
        if (!record)
            return false;
        SFieldsToJson writer{out};
        record->Fields(writer);
        return true;
    }
}
} // namespace

bool WriteCoopMessageFromFields(int32_t number, const json_spirit::mArray& fields, CNetworkMessage& out,
                                std::string& error)
{
    return WriteFromFieldsAt<0>(number, fields, out, error);
}

bool CoopMessageMatchesFields(const CNetworkMessage& message, int32_t number,
                              const json_spirit::mArray& expected)
{
    json_spirit::mArray actual;
    if (PeekCoopMessageNumber(message) != number || !FieldsOfMessageAt<0>(message, number, actual))
        return false;
    // Expected values may stop early, unlike nested lists, whose sizes must agree: 3, null matches
    // a message holding 3, 7, true. An empty array matches any readable message of that number.
    if (expected.size() > actual.size())
        return false;
    for (size_t i = 0; i < expected.size(); ++i)
        if (!SameFieldValue(expected[i], actual[i]))
            return false;
    return true;
}
