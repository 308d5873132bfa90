#pragma once

#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

class IFlagStringConvertor;

// "Error reading property \"<name>\" <message>".
class JSON_PropertyException : public std::runtime_error
{
public:
    JSON_PropertyException(const std::string& propertyName, const std::string& message);
    const std::string& GetPropertyName() const { return m_propertyName; }

private:
    std::string m_propertyName;
};

class JSON_IncompatibleTypeException : public JSON_PropertyException
{
public:
    JSON_IncompatibleTypeException(const std::string& propertyName, const std::string& typeText);
};

// Typed element readers. False when the container is null or has no such element; a value of
// another type (null matches none) throws JSON_IncompatibleTypeException. A real is accepted
// where a double is read, never where an integer is.
// T: int32_t, uint32_t, int64_t, uint64_t, float, double, bool, std::string, mObject, mArray.
template <typename T>
bool GetValueFromObject(const json_spirit::mObject* object, T& out, const std::string& key);
template <typename T> bool GetValueFromArray(const json_spirit::mArray* array, T& out, int32_t index);

// Reads typed values of a definition (the property source) combined with an adjustment (the
// adjustment source), by key from objects or by index from arrays: numbers are added, bools
// ORed, strings and arrays appended, objects merged. A value found in neither source is an
// error unless Optional is set, in which case out keeps its value; when only the adjustment is
// present it combines with the value out already held. The reader points at its sources
// without owning them.
//
// T: the element types above, and std::vector of std::string, double, int32_t or uint32_t (a
// list read by key replaces out, by index it appends to it).
class JSON_PropertyReader
{
public:
    // Told, after each read by key, of the value out holds: a reader over no sources with
    // Optional set and a listener lists the values of whatever reads through it.
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnProperty(const std::string& key, const json_spirit::mValue& value) = 0;
    };

    template <typename T> void Read(T& out, const std::string& key);
    template <typename T> void ReadAt(T& out, int32_t index);
    // False, with out untouched, when neither source has the key; false also when the value has
    // the wrong type.
    template <typename T> bool ReadIfPresent(T& out, const std::string& key);
    template <typename T> bool ReadAtIfPresent(T& out, int32_t index);
    // Read or ReadIfPresent, then a number beyond lowest..highest becomes the nearer bound, with
    // a line naming Source, the key and both numbers: a count or an amount the game could not
    // play through. T: int32_t, uint32_t, float, double.
    template <typename T> void ReadWithin(T& out, const std::string& key, T lowest, T highest);
    template <typename T> bool ReadWithinIfPresent(T& out, const std::string& key, T lowest, T highest);

    // A flag name or a list of them, ORed together as the convertor's category values. Without
    // an adjustment source out is reset to 0 first; with one the bits it held stay.
    void ReadFlags(uint64_t& out, const std::string& key, const IFlagStringConvertor* convertor,
                   uint32_t category);
    bool ReadFlagsIfPresent(uint64_t& out, const std::string& key, const IFlagStringConvertor* convertor,
                            uint32_t category);
    bool ReadFlagsIfPresent(uint32_t& out, const std::string& key, const IFlagStringConvertor* convertor,
                            uint32_t category);

    void ClearSources();

    // The combining rules, also for callers' own use. In MergeValue a bool is replaced and an
    // integer becomes the 32-bit sum; an adjustment of another type throws std::runtime_error.
    static void AppendArray(json_spirit::mArray& base, const json_spirit::mArray& adjustment);
    static void MergeObject(json_spirit::mObject& base, const json_spirit::mObject& adjustment);
    static void MergeValue(json_spirit::mValue& base, const json_spirit::mValue& adjustment);

    const json_spirit::mObject* PropertyObject = nullptr;
    const json_spirit::mObject* AdjustmentObject = nullptr;
    const json_spirit::mArray* PropertyArray = nullptr;
    const json_spirit::mArray* AdjustmentArray = nullptr;
    bool Optional = false;
    IListener* Listener = nullptr;
    // What is being read (a definition's file), for the lines of ReadWithin.
    std::string Source;
    float AdjustmentScale = 1.0f; // multiplies adjustments of real values
    float PropertyScale = 1.0f;   // multiplies properties of real values

private:
    bool HasKey(const std::string& key) const;
    template <typename T> void KeepWithin(T& out, const std::string& key, T lowest, T highest) const;
    template <typename T> void Tell(const std::string& key, const T& value) const;
};

// Puts a reader's scales back to 1 however the reading of a scaled definition ends.
struct SPropertyScaleGuard
{
    JSON_PropertyReader& Reader;
    ~SPropertyScaleGuard()
    {
        Reader.PropertyScale = 1.0f;
        Reader.AdjustmentScale = 1.0f;
    }
};

// Hands each entry of the list under key in a file's object, in order, to each with its index.
// An entry that is not an object, a list that is missing or of another type, or an entry that
// each refuses by throwing ends the list there: the entries handed over before it stay. Nothing,
// or why the list ended early.
std::optional<std::string> ForEachListedObject(
    const json_spirit::mObject& file, const std::string& key,
    const std::function<void(const json_spirit::mObject& entry, size_t index)>& each);
