/*
 * Reads and writes JSON files, plain or in the tagged, checksummed and enciphered save format. A
 * read loads the bytes through the file IO, DecodeFileData checks and removes the protection, and
 * a parser builds the value, which TakeObject can narrow to an object. A write serialises the
 * value and passes the text to CSaveFile for protected files or straight to the file IO for plain
 * ones. EncodeFileData and DecodeFileData share one header layout and must change together. File
 * access needs a file IO object to be set first; parsing bytes in memory does not.
 */
#include "Utilities/JSON/JSONWrapper.h"

#include "IO/File/BaseFileIO.h"
#include "Utilities/Assert.h"
#include "Utilities/Checksum.h"
#include "Utilities/JSON/SaveFile.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <array>
#include <cstring>
#include <json/reader.h>
#include <memory>

namespace
{
// Expects a hexadecimal digit and does not check for one; ParseStoredChecksum tests each character
// with IsHexDigit before calling it.
constexpr uint8_t HexDigitValue(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c - 'A' + 10;
}

// The parameter type accepts only 32 digits plus the terminator, so a key literal of another
// length does not compile.
constexpr std::array<uint8_t, 16> ParseCipherKey(const char (&hex)[33])
{
    std::array<uint8_t, 16> key{};
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<uint8_t>(HexDigitValue(hex[2 * i]) * 16 + HexDigitValue(hex[2 * i + 1]));
    return key;
}

constexpr std::array<uint8_t, 16> CipherKey = ParseCipherKey(SKYRALLY_SAVE_CIPHER_KEY);

bool IsHexDigit(uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The stored checksum: exactly eight hexadecimal digits of either case, or nothing.
bool ParseStoredChecksum(const uint8_t* field, uint32_t& checksum)
{
    checksum = 0;
    for (size_t i = 0; i < 8; ++i)
    {
        if (!IsHexDigit(field[i]))
            return false;
        // Eight digits fill exactly 32 bits, so nothing is shifted out: "0000001f" ends as 1 * 16
        // + 15 = 31.
        checksum = checksum * 16 + HexDigitValue(static_cast<char>(field[i]));
    }
    return true;
}
// The value's object, or an empty one (logged) when it holds something else.
json_spirit::mObject TakeObject(json_spirit::mValue value)
{
    // get_obj throws when the value is of another type, such as the null that ReadValue returns
    // for a damaged file; catching it here keeps the object readers from throwing.
    try
    {
        return std::move(value.get_obj());
    }
    catch (const std::runtime_error& error)
    {
        SKY_LOG("Exception: '%s'.", error.what());
        return json_spirit::mObject();
    }
}
} // namespace

void CCorvelEncryption::Encrypt(uint8_t* bytes, size_t length)
{
    // The key position counts from the start of the given bytes, so both directions must be handed
    // the same starting point. The sum wraps and the subtraction undoes it: 250 plus a key byte of
    // 10 is stored as 4, and 4 minus 10 gives 250 again.
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(bytes[i] + CipherKey[i % CipherKey.size()]);
}

void CCorvelEncryption::Decrypt(uint8_t* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(bytes[i] - CipherKey[i % CipherKey.size()]);
}

std::string CJSONWrapper::EncodeFileData(const std::string& text, eEncryptionType type)
{
    if (type != ENCRYPTION_PROTECTED)
        return text;
    // The checksum covers the plain text, so reading must decipher before comparing. Six tag
    // characters and eight digits make up the 14 bytes of ProtectedHeaderLength.
    std::string bytes =
        StringHelper::Format("%s%08x", ProtectedTag, ProtectedFileChecksum(text.data(), text.size()));
    bytes += text;
    // Only the body is enciphered; the tag and checksum have to stay readable for DecodeFileData.
    CCorvelEncryption().Encrypt(reinterpret_cast<uint8_t*>(bytes.data()) + ProtectedHeaderLength,
                                text.size());
    return bytes;
}

bool CJSONWrapper::DecodeFileData(uint8_t* bytes, size_t length, std::string& text) const
{
    text.clear();
    // The length test comes first so that neither the tag nor the checksum is read past the end.
    // Once data counts as protected, a bad checksum refuses it with text left empty; it is not
    // tried again as plain text.
    if (bytes && length >= ProtectedHeaderLength && std::memcmp(bytes, ProtectedTag, 6) == 0)
    {
        uint32_t stored;
        if (!ParseStoredChecksum(bytes + 6, stored))
            return false;
        uint8_t* body = bytes + ProtectedHeaderLength;
        size_t bodyLength = length - ProtectedHeaderLength;
        // This changes the caller's buffer: afterwards it holds plain text behind the header and
        // must not be decoded a second time.
        CCorvelEncryption().Decrypt(body, bodyLength);
        if (ProtectedFileChecksum(body, bodyLength) != stored)
            return false;
        text.assign(reinterpret_cast<const char*>(body), bodyLength);
        return true;
    }
    if (m_protectedOnly)
        return false;
    if (bytes)
        text.assign(reinterpret_cast<const char*>(bytes), length);
    return true;
}

bool CJSONWrapper::ParseUnencryptedJSONData(const std::string& text, json_spirit::mValue& value, bool silent)
{
    if (json_spirit::read(text, value))
        return true;
    if (!silent)
        SKY_LOG("Error reading JSON object:\n %s", text);
    return false;
}

bool CJSONWrapper::ParseJSONData(uint8_t* bytes, size_t length, json_spirit::mValue& value, bool silent)
{
    std::string text;
    if (!DecodeFileData(bytes, length, text))
    {
        if (!silent)
            SKY_LOG("Error reading JSON object:\n %s", text);
        return false;
    }
    return ParseUnencryptedJSONData(text, value, silent);
}

bool CJSONWrapper::ParseJSONData(uint8_t* bytes, size_t length, Json::Value& value, bool silent)
{
    std::string text;
    bool parsed = false;
    if (DecodeFileData(bytes, length, text))
    {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = true;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        // An exception from the reader is turned into the same false result as a syntax error.
        try
        {
            parsed = reader->parse(text.data(), text.data() + text.size(), &value, &errors);
        }
        catch (const std::exception& error)
        {
            parsed = false;
        }
    }
    if (!parsed && !silent)
        SKY_LOG("Error reading JSON object:\n %s", text);
    return parsed;
}

json_spirit::mValue CJSONWrapper::ReadValue(const std::string& path, const CFilePolicy& policy)
{
    if (!m_fileIO)
    {
        SKY_LOG("Couldn't load file %s: No file manager has been set in CJSONWrapper instance.", path);
        return json_spirit::mObject();
    }
    std::string bytes, fullPath;
    // The resolved path is kept because KeepDamaged needs the actual file, not the name relative
    // to the policy.
    SFileIOResult read = m_fileIO->ReadWholeFile(path, policy, bytes, MaxFileSize, &fullPath);
    if (read.status == FILEIO_OPEN_FAILED)
        return json_spirit::mObject();
    // An oversized file gives null and stays where it is, since it returns before the step that
    // moves damaged files aside.
    if (read.status == FILEIO_SANITY_CHECK_FAILED)
    {
        SKY_LOG("Couldn't load file %s: %d bytes is more than a JSON file may hold", path, read.requested);
        return json_spirit::mValue();
    }
    json_spirit::mValue value;
    if (ParseJSONData(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), value, false))
        return value;
    // Reached only when the content could not be decoded or parsed. Files under a read-only policy
    // are left in place.
    if (policy.IsWritable())
        CSaveFile::KeepDamaged(*m_fileIO, fullPath);
    return json_spirit::mValue();
}

json_spirit::mValue CJSONWrapper::ReadValue(const std::string& path, bool fromDocuments)
{
    // Without a file IO there is no policy to choose from, so a default one is passed just to
    // reach the logging and the empty result of the other overload.
    if (!m_fileIO)
        return ReadValue(path, CFilePolicy());
    return ReadValue(path, fromDocuments ? m_fileIO->DocumentPolicy : m_fileIO->AssetPolicy);
}

json_spirit::mObject CJSONWrapper::ReadObject(const std::string& path, const CFilePolicy& policy)
{
    return TakeObject(ReadValue(path, policy));
}

json_spirit::mObject CJSONWrapper::ReadObject(const std::string& path, bool fromDocuments)
{
    return TakeObject(ReadValue(path, fromDocuments));
}

json_spirit::mValue CJSONWrapper::ReadDocumentValueIfPresent(const std::string& path)
{
    if (!m_fileIO || !m_fileIO->FileExists(path, m_fileIO->DocumentPolicy))
        return json_spirit::mObject();
    return ReadValue(path, m_fileIO->DocumentPolicy);
}

json_spirit::mObject CJSONWrapper::ReadDocumentIfPresent(const std::string& path)
{
    return TakeObject(ReadDocumentValueIfPresent(path));
}

bool CJSONWrapper::WriteText(const std::string& text, const std::string& path, eEncryptionType type,
                             IFile::eWriteSyncBehaviour sync)
{
    if (!m_fileIO)
    {
        SKY_LOG("Couldn't write file %s: No file manager has been set in CJSONWrapper instance.", path);
        return false;
    }
    // CSaveFile is given the plain text, while the other branch writes the text's bytes unchanged
    // to the documents folder.
    SFileIOResult result;
    if (type == ENCRYPTION_PROTECTED)
        result = CSaveFile(m_fileIO, path).Write(text, sync);
    else
        result = m_fileIO->WriteWholeFile(path, m_fileIO->DocumentPolicy, text.data(), text.size(), sync);
    return SKY_ASSERT(result.status == FILEIO_SUCCESS, result.message.c_str());
}

bool CJSONWrapper::Write(const json_spirit::Object& value, const std::string& path, eEncryptionType type,
                         IFile::eWriteSyncBehaviour sync)
{
    return WriteText(json_spirit::write(json_spirit::Value(value), json_spirit::remove_trailing_zeros), path,
                     type, sync);
}

bool CJSONWrapper::Write(const json_spirit::mValue& value, const std::string& path, eEncryptionType type,
                         IFile::eWriteSyncBehaviour sync)
{
    return WriteText(json_spirit::write(value, json_spirit::remove_trailing_zeros), path, type, sync);
}
