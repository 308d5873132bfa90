#pragma once

#include "Utilities/JSON/JSON_PropertyReader.h"

// Points the reader at another object or array for a while and back afterwards, however
// reading ends.
class CReaderPlace
{
public:
    explicit CReaderPlace(JSON_PropertyReader& reader)
        : m_reader(reader), m_object(reader.PropertyObject), m_array(reader.PropertyArray)
    {
    }
    ~CReaderPlace()
    {
        m_reader.PropertyObject = m_object;
        m_reader.PropertyArray = m_array;
    }
    CReaderPlace(const CReaderPlace&) = delete;
    CReaderPlace& operator=(const CReaderPlace&) = delete;

private:
    JSON_PropertyReader& m_reader;
    const json_spirit::mObject* m_object;
    const json_spirit::mArray* m_array;
};
