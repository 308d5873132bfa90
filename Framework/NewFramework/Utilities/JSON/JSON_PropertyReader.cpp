/*
 * Reads typed values from JSON objects and arrays, combining a property with an adjustment found
 * under the same key or index. A read goes from the public method to ReadPlace, which widens
 * narrow numbers and takes lists apart by calling itself, and on to Combine, which looks up both
 * sides and adds, joins or merges them. The sources, scales, Optional flag and listener are shared
 * by the reads, so the sources must be set beforehand. Failures travel as JSON_PropertyException,
 * which the IfPresent methods turn into false.
 */
#include "Utilities/JSON/JSON_PropertyReader.h"

#include "Utilities/FlagStringConvertor.h"
#include "Utilities/Logger.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <type_traits>
#include <vector>

using json_spirit::mArray;
using json_spirit::mObject;
using json_spirit::mValue;

namespace
{
const char* const MissingByName = "No property or adjustment could be found by this name";
const char* const MissingAtIndex = "No property or adjustment could be found at this index";
const std::string OutOfRange = "Out of range for the property's type: ";

// Lists of plain values; an mArray is read as a value of its own.
template <typename T> constexpr bool IsList = false;
template <typename E> constexpr bool IsList<std::vector<E>> = !std::is_same_v<E, mValue>;

// A 32-bit integer or a float: the number must fit it, a negative one never fits an unsigned.
template <typename T> constexpr bool IsNarrowNumber =
    std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> || std::is_same_v<T, float>;
// int64_t holds every int32_t and uint32_t value and the sum of any two, so the range can be
// checked after adding.
template <typename T> using WideNumber = std::conditional_t<std::is_same_v<T, float>, double, int64_t>;

// The comparison is made in the wide type, so -1 stays negative beside an unsigned limit. For
// float, infinity and NaN fail the test as well.
template <typename T> bool Fits(WideNumber<T> value)
{
    if constexpr (std::is_same_v<T, float>)
        return std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max());
    else
        return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

template <typename T> std::string NumberText(T value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// The library's conversion: throws std::runtime_error when the value holds another type or a
// number that the type cannot hold.
template <typename T> void Convert(const mValue& value, T& out)
{
    if constexpr (IsNarrowNumber<T>)
    {
        // Used for list elements and direct GetValueFrom calls; a single narrow number read
        // through a reader arrives here already widened. 3000000000 for an int32_t is read whole
        // and then refused.
        const WideNumber<T> wide = value.get_value<WideNumber<T>>();
        if (!Fits<T>(wide))
            throw std::runtime_error(NumberText(wide) + " is out of range");
        out = static_cast<T>(wide);
    }
    else if constexpr (std::is_same_v<T, uint64_t>)
    {
        // Stored as a signed number below 2^63: a negative one never fits.
        if (value.type() == json_spirit::int_type && !value.is_uint64() && value.get_int64() < 0)
            throw std::runtime_error(NumberText(value.get_int64()) + " is out of range");
        out = value.get_uint64();
    }
    else
        out = value.get_value<T>();
}

// Integer sums wrap instead of overflowing: the data decides the values.
template <typename T> T WrappingAdd(T a, T b)
{
    using U = std::make_unsigned_t<T>;
    // Unsigned arithmetic is used because signed overflow is undefined: 2147483647 + 1 becomes
    // -2147483648 for int32_t.
    return static_cast<T>(static_cast<U>(a) + static_cast<U>(b));
}

// Sets a flag for the reader's duration and gives the old value back whatever happens.
class ScopedOptional
{
public:
    // The old value is saved in the initialiser list, before the body overwrites the flag.
    ScopedOptional(bool& flag, bool value) : m_flag(flag), m_saved(flag) { flag = value; }
    ~ScopedOptional() { m_flag = m_saved; }

private:
    bool& m_flag;
    bool m_saved;
};

// A read value as the listener sees it.
template <typename T> mValue ListenedValue(const T& value)
{
    // Lists are converted element by element through the same function; float and uint32_t are
    // widened before they become a value.
    if constexpr (IsList<T>)
    {
        mArray list;
        for (const auto& element : value)
            list.push_back(ListenedValue(element));
        return list;
    }
    else if constexpr (std::is_same_v<T, float>)
        return static_cast<double>(value);
    else if constexpr (std::is_same_v<T, uint32_t>)
        return static_cast<uint64_t>(value);
    else
        return value;
}

bool Contains(const mObject* object, const std::string& key)
{
    return object && object->find(key) != object->end();
}
} // namespace

JSON_PropertyException::JSON_PropertyException(const std::string& propertyName, const std::string& message)
    : std::runtime_error("Error reading property \"" + propertyName + "\" " + message),
      m_propertyName(propertyName)
{
}

JSON_IncompatibleTypeException::JSON_IncompatibleTypeException(const std::string& propertyName,
                                                               const std::string& typeText)
    : JSON_PropertyException(
          propertyName, "Type mismatch: attempted to read property using incompatible type - " + typeText)
{
}

// Separates absence from error: a missing object or key returns false, while a value that does not
// convert throws with the key's name. In both cases out keeps its value.
template <typename T> bool GetValueFromObject(const mObject* object, T& out, const std::string& key)
{
    if (!object)
        return false;
    auto it = object->find(key);
    if (it == object->end())
        return false;
    try
    {
        Convert(it->second, out);
    }
    catch (const std::runtime_error&)
    {
        throw JSON_IncompatibleTypeException(key, "");
    }
    return true;
}

template <typename T> bool GetValueFromArray(const mArray* array, T& out, int32_t index)
{
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (!array || index < 0 || static_cast<size_t>(index) >= array->size())
        return false;
    try
    {
        Convert((*array)[static_cast<size_t>(index)], out);
    }
    catch (const std::runtime_error& error)
    {
        // The cause is logged here because the exception thrown next does not carry it.
        SKY_LOG("%s", error.what());
        throw JSON_IncompatibleTypeException("", "");
    }
    return true;
}

namespace
{
// Reads the property into out and combines the adjustment into it; true when either was found.
template <typename T, typename Lookup>
bool Combine(const JSON_PropertyReader& reader, T& out, const Lookup& lookup)
{
    // When only an adjustment exists, out still holds the caller's value and the adjustment
    // applies to that: a default of 5 with an adjustment of 3 gives 8.
    bool found = lookup(false, out);
    if constexpr (std::is_same_v<T, double>)
        if (found)
            out *= reader.PropertyScale;
    T adjustment{};
    bool adjusted = lookup(true, adjustment);
    if (adjusted)
    {
        // The order of the cases matters: bool also counts as integral, but WrappingAdd cannot
        // take it. Only doubles, and floats widened to them, are scaled: property 10 at scale 2
        // with adjustment 3 at scale 0.5 gives 20 + 1.5 = 21.5.
        if constexpr (std::is_same_v<T, double>)
            out += adjustment * reader.AdjustmentScale;
        else if constexpr (std::is_same_v<T, bool>)
            out = out || adjustment;
        else if constexpr (std::is_integral_v<T>)
            out = WrappingAdd(out, adjustment);
        else if constexpr (std::is_same_v<T, std::string>)
            out += adjustment;
        else if constexpr (std::is_same_v<T, mArray>)
            JSON_PropertyReader::AppendArray(out, adjustment);
        else
            JSON_PropertyReader::MergeObject(out, adjustment);
    }
    return found || adjusted;
}

// One read by key or by index (the lookup decides); name and message go into the exceptions.
// False when nothing was found and the reader is optional.
template <typename T, typename Lookup>
bool ReadPlace(const JSON_PropertyReader& reader, T& out, const Lookup& lookup, const std::string& name,
               const char* missing, bool listReplaces)
{
    if constexpr (IsNarrowNumber<T>)
    {
        // Read and combined wide, so that a sum beyond the type is refused rather than wrapped.
        WideNumber<T> value = out;
        bool found = ReadPlace(reader, value, lookup, name, missing, listReplaces);
        // The check applies to the combined result, so for uint32_t a property of 5 with an
        // adjustment of -7 is refused as -2, and 4294967295 with 1 as 4294967296.
        if (!Fits<T>(value))
            throw JSON_PropertyException(name, OutOfRange + NumberText(value));
        out = static_cast<T>(value);
        return found;
    }
    else if constexpr (IsList<T>)
    {
        // Reading the list as an mArray first lets Combine append the adjustment's elements to the
        // property's: 1, 2 adjusted by 3 becomes 1, 2, 3.
        mArray values;
        if (!ReadPlace(reader, values, lookup, name, missing, listReplaces))
            return false;
        // Reads by key replace the caller's list and reads by index extend it: with 1 in out and
        // 2, 3 in the data, the results are 2, 3 and 1, 2, 3.
        T list = listReplaces ? T{} : out;
        for (const mValue& value : values)
        {
            typename T::value_type element;
            try
            {
                Convert(value, element);
            }
            catch (const std::runtime_error&)
            {
                throw JSON_IncompatibleTypeException(name, "");
            }
            list.push_back(std::move(element));
        }
        // Assigned only after all elements have converted, so one bad element leaves the caller's
        // list untouched.
        out = std::move(list);
        return true;
    }
    else
    {
        // Combined apart from out, so that a failed read leaves out as it was.
        T combined = out;
        bool found = false;
        try
        {
            found = Combine(reader, combined, lookup);
        }
        catch (const JSON_PropertyException&)
        {
            // This handler must stay ahead of the next one: the property exceptions are runtime
            // errors too and would be wrapped a second time.
            throw;
        }
        catch (const std::runtime_error& error)
        {
            // An adjustment whose type clashes with the value it merges into.
            throw JSON_IncompatibleTypeException(name, error.what());
        }
        if (found)
        {
            out = std::move(combined);
            return true;
        }
        // Absence is an error only for a reader that is not optional; an optional one returns
        // false with out unchanged.
        if (!reader.Optional)
            throw JSON_PropertyException(name, missing);
        return false;
    }
}
} // namespace

template <typename T> void JSON_PropertyReader::Tell(const std::string& key, const T& value) const
{
    if (Listener)
        Listener->OnProperty(key, ListenedValue(value));
}

template <typename T> void JSON_PropertyReader::Read(T& out, const std::string& key)
{
    auto lookup = [&](bool adjustment, auto& value)
    { return GetValueFromObject(adjustment ? AdjustmentObject : PropertyObject, value, key); };
    // The lookup is generic in its value type because ReadPlace may ask for a wider number or an
    // mArray instead of T.
    ReadPlace(*this, out, lookup, key, MissingByName, true);
    // Also reached when an optional reader found nothing, so the listener then hears the caller's
    // default.
    Tell(key, out);
}

// Reads by index do not notify the listener, and the index as text serves as the name in
// exceptions.
template <typename T> void JSON_PropertyReader::ReadAt(T& out, int32_t index)
{
    auto lookup = [&](bool adjustment, auto& value)
    { return GetValueFromArray(adjustment ? AdjustmentArray : PropertyArray, value, index); };
    ReadPlace(*this, out, lookup, std::to_string(index), MissingAtIndex, false);
}

template <typename T> bool JSON_PropertyReader::ReadIfPresent(T& out, const std::string& key)
{
    // An absent key still reports the caller's default to the listener, although the result is
    // false.
    if (!HasKey(key))
    {
        Tell(key, out);
        return false;
    }
    ScopedOptional required(Optional, false);
    try
    {
        Read(out, key);
    }
    catch (const JSON_PropertyException&)
    {
        // A wrong type or range gives the same false as an absent key. The value in out is
        // unchanged, but the listener is not told, since Read throws before reaching Tell.
        return false;
    }
    return true;
}

template <typename T> bool JSON_PropertyReader::ReadAtIfPresent(T& out, int32_t index)
{
    // Each array that is set must contain the index: with three properties and one adjustment,
    // index 2 returns false.
    if (index < 0 || (PropertyArray && static_cast<size_t>(index) >= PropertyArray->size()) ||
        (AdjustmentArray && static_cast<size_t>(index) >= AdjustmentArray->size()))
        return false;
    try
    {
        ReadAt(out, index);
    }
    catch (const JSON_PropertyException&)
    {
        return false;
    }
    return true;
}

template <typename T>
void JSON_PropertyReader::ReadWithin(T& out, const std::string& key, T lowest, T highest)
{
    // When an optional reader finds nothing, the caller's default is what gets bounded.
    // ReadWithinIfPresent differs: it leaves the default alone when the key is absent.
    Read(out, key);
    KeepWithin(out, key, lowest, highest);
}

template <typename T>
bool JSON_PropertyReader::ReadWithinIfPresent(T& out, const std::string& key, T lowest, T highest)
{
    if (!ReadIfPresent(out, key))
        return false;
    KeepWithin(out, key, lowest, highest);
    return true;
}

template <typename T>
void JSON_PropertyReader::KeepWithin(T& out, const std::string& key, T lowest, T highest) const
{
    if (out >= lowest && out <= highest)
        return;
    // A value outside the range is moved to the nearer bound and logged, not refused: 12 within 0
    // to 10 becomes 10. The caller must pass lowest no greater than highest.
    const T bound = out < lowest ? lowest : highest;
    SKY_LOG("%s: \"%s\" is %s, beyond %s to %s; %s is used", Source.c_str(), key.c_str(),
            NumberText(out).c_str(), NumberText(lowest).c_str(), NumberText(highest).c_str(),
            NumberText(bound).c_str());
    out = bound;
}

bool JSON_PropertyReader::HasKey(const std::string& key) const
{
    return Contains(PropertyObject, key) || Contains(AdjustmentObject, key);
}

void JSON_PropertyReader::ReadFlags(uint64_t& out, const std::string& key,
                                    const IFlagStringConvertor* convertor, uint32_t category)
{
    if (Optional && !HasKey(key))
    {
        Tell(key, out);
        return;
    }
    ScopedOptional required(Optional, false);
    // The property decides between one name and a list, unless it is absent or null.
    const mValue* form = nullptr;
    // The null test keeps a null property from deciding the form, so that the adjustment's type is
    // looked at instead.
    if (Contains(PropertyObject, key) && !PropertyObject->at(key).is_null())
        form = &PropertyObject->at(key);
    else if (Contains(AdjustmentObject, key))
        form = &AdjustmentObject->at(key);
    std::vector<std::string> names;
    if (form && form->type() == json_spirit::str_type)
    {
        names.emplace_back();
        Read(names.back(), key);
    }
    else
        Read(names, key);
    // Without an adjustment object the flags are rebuilt from zero; with one, the names add to the
    // bits already in out. If out is 4 and the names stand for 1 and 2, the results are 3 and 7.
    // This comes after the read, so a failed read does not clear out.
    if (!AdjustmentObject)
        out = 0;
    // Without a convertor the names are still read and type-checked, but set no bits.
    for (const std::string& name : names)
        if (convertor)
            out |= convertor->GetFlagFromString(category, name);
    // The listener hears this key twice: first the names, from Read, and then the resulting bits.
    Tell(key, out);
}

bool JSON_PropertyReader::ReadFlagsIfPresent(uint64_t& out, const std::string& key,
                                             const IFlagStringConvertor* convertor, uint32_t category)
{
    if (!HasKey(key))
    {
        Tell(key, out);
        return false;
    }
    ScopedOptional required(Optional, false);
    try
    {
        ReadFlags(out, key, convertor, category);
    }
    catch (const JSON_PropertyException&)
    {
        return false;
    }
    return true;
}

bool JSON_PropertyReader::ReadFlagsIfPresent(uint32_t& out, const std::string& key,
                                             const IFlagStringConvertor* convertor, uint32_t category)
{
    // Starting from the caller's bits means that a false result writes the same value back. The
    // cast below keeps only the low 32 bits.
    uint64_t flags = out;
    bool present = ReadFlagsIfPresent(flags, key, convertor, category);
    out = static_cast<uint32_t>(flags);
    return present;
}

void JSON_PropertyReader::ClearSources()
{
    // Only the pointers are dropped; the JSON they refer to, the scales, the Optional flag and the
    // listener are untouched.
    PropertyObject = nullptr;
    AdjustmentObject = nullptr;
    PropertyArray = nullptr;
    AdjustmentArray = nullptr;
}

void JSON_PropertyReader::AppendArray(mArray& base, const mArray& adjustment)
{
    // Reserving first keeps this correct when both are the same array.
    size_t count = adjustment.size();
    base.reserve(base.size() + count);
    // The count was taken before the array grows, so appending an array to itself ends: 1, 2
    // becomes 1, 2, 1, 2.
    for (size_t i = 0; i < count; ++i)
        base.push_back(adjustment[i]);
}

void JSON_PropertyReader::MergeObject(mObject& base, const mObject& adjustment)
{
    for (const auto& [key, value] : adjustment)
    {
        // A new key is copied in, and a key that exists already is merged in depth: a of 1 and b
        // of 2, adjusted by b of 3 and c of 4, give a of 1, b of 5 and c of 4. A type clash throws
        // with the earlier keys already merged, which ReadPlace absorbs by working on a copy.
        auto [it, inserted] = base.try_emplace(key, value);
        if (!inserted)
            MergeValue(it->second, value);
    }
}

void JSON_PropertyReader::MergeValue(mValue& base, const mValue& adjustment)
{
    // The base's type chooses the operation, and the matching getter on the adjustment throws when
    // its type does not fit.
    switch (base.type())
    {
    case json_spirit::obj_type:
        MergeObject(base.get_obj(), adjustment.get_obj());
        break;
    case json_spirit::array_type:
        AppendArray(base.get_array(), adjustment.get_array());
        break;
    case json_spirit::str_type:
        base = base.get_str() + adjustment.get_str();
        break;
    case json_spirit::bool_type:
        // Inside a merged object the adjustment replaces a flag, so true adjusted by false becomes
        // false; Combine, for a flag read directly, would keep true.
        base = adjustment;
        break;
    case json_spirit::int_type:
        // Integers nested in objects are added as 32-bit values and wrap, unlike a direct int32_t
        // read, which refuses a sum out of range.
        base = WrappingAdd<int32_t>(base.get_int(), adjustment.get_int());
        break;
    case json_spirit::real_type:
        base = base.get_real() + adjustment.get_real();
        break;
    // A null base stays null and the adjustment is ignored.
    case json_spirit::null_type:
        break;
    }
}

// The templates are defined in a source file, so a type links elsewhere only if it is instantiated
// here. A new readable type needs its own line below.
#define SKY_INSTANTIATE_ELEMENT_READERS(T)                                                                   \
    template bool GetValueFromObject<T>(const mObject*, T&, const std::string&);                             \
    template bool GetValueFromArray<T>(const mArray*, T&, int32_t);
#define SKY_INSTANTIATE_PROPERTY_READS(T)                                                                    \
    template void JSON_PropertyReader::Read<T>(T&, const std::string&);                                      \
    template void JSON_PropertyReader::ReadAt<T>(T&, int32_t);                                               \
    template bool JSON_PropertyReader::ReadIfPresent<T>(T&, const std::string&);                             \
    template bool JSON_PropertyReader::ReadAtIfPresent<T>(T&, int32_t);
// Lists get the property reads alone, because ReadPlace takes them apart and Convert sees only
// their elements.
#define SKY_INSTANTIATE_ALL(T) SKY_INSTANTIATE_ELEMENT_READERS(T) SKY_INSTANTIATE_PROPERTY_READS(T)

SKY_INSTANTIATE_ALL(int32_t)
SKY_INSTANTIATE_ALL(uint32_t)
SKY_INSTANTIATE_ALL(int64_t)
SKY_INSTANTIATE_ALL(uint64_t)
SKY_INSTANTIATE_ALL(float)
SKY_INSTANTIATE_ALL(double)
SKY_INSTANTIATE_ALL(bool)
SKY_INSTANTIATE_ALL(std::string)
SKY_INSTANTIATE_ALL(mObject)
SKY_INSTANTIATE_ALL(mArray)
SKY_INSTANTIATE_PROPERTY_READS(std::vector<std::string>)
SKY_INSTANTIATE_PROPERTY_READS(std::vector<double>)
SKY_INSTANTIATE_PROPERTY_READS(std::vector<int32_t>)
SKY_INSTANTIATE_PROPERTY_READS(std::vector<uint32_t>)
#define SKY_INSTANTIATE_BOUNDED_READS(T)                                                                     \
    template void JSON_PropertyReader::ReadWithin<T>(T&, const std::string&, T, T);                          \
    template bool JSON_PropertyReader::ReadWithinIfPresent<T>(T&, const std::string&, T, T);
SKY_INSTANTIATE_BOUNDED_READS(int32_t)
SKY_INSTANTIATE_BOUNDED_READS(uint32_t)
SKY_INSTANTIATE_BOUNDED_READS(float)
SKY_INSTANTIATE_BOUNDED_READS(double)

std::optional<std::string> ForEachListedObject(
    const json_spirit::mObject& file, const std::string& key,
    const std::function<void(const json_spirit::mObject& entry, size_t index)>& each)
{
    // Calls each for the listed objects in order and returns the first problem as text. Entries
    // passed on before the problem are not undone, and a standard exception thrown by the callback
    // is reported the same way.
    try
    {
        JSON_PropertyReader reader;
        reader.PropertyObject = &file;
        json_spirit::mArray entries;
        reader.Read(entries, key);
        for (size_t index = 0; index < entries.size(); ++index)
        {
            if (entries[index].type() != json_spirit::obj_type)
                return "an entry of \"" + key + "\" that is not an object";
            // The entry belongs to the local copy of the list, so the callback must not keep a
            // reference to it.
            each(entries[index].get_obj(), index);
        }
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    // No value means that the whole list was handed over, which includes an empty list.
    return std::nullopt;
}
