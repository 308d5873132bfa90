#pragma once

#include "Utilities/JSON/JSON_PropertyReader.h"

// Keeps a reader's sources, scales and flags, and puts them back however reading ends: a
// reading that points the reader elsewhere for a while, or a definition read in the middle of
// another's, leaves the outer reading where it was.
class CReaderPlace
{
public:
    explicit CReaderPlace(JSON_PropertyReader& reader) : m_reader(reader), m_saved(reader) {}
    ~CReaderPlace() { m_reader = m_saved; }
    CReaderPlace(const CReaderPlace&) = delete;
    CReaderPlace& operator=(const CReaderPlace&) = delete;

private:
    JSON_PropertyReader& m_reader;
    const JSON_PropertyReader m_saved;
};
