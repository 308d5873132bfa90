#pragma once

#include "IO/File/File.h"
#include "Utilities/JsonSpirit.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CBaseFileIO;
class CFilePolicy;
namespace Json
{
class Value;
}

enum eEncryptionType : int32_t
{
    ENCRYPTION_NONE = 0,
    ENCRYPTION_PROTECTED = 1, // the protected save format
};

// A byte cipher that works in place.
class IEncryption
{
public:
    IEncryption(std::string name, int32_t type) : m_name(std::move(name)), m_type(type) {}
    virtual ~IEncryption() = default;
    virtual void Encrypt(uint8_t* bytes, size_t length) = 0;
    virtual void Decrypt(uint8_t* bytes, size_t length) = 0;

    const std::string& GetName() const { return m_name; }
    int32_t GetType() const { return m_type; }

private:
    std::string m_name;
    int32_t m_type;
};

// The cipher of the protected save format: byte i gets key[i % 16] added, modulo 256. The key
// is a build option; it hides saves from a text editor and nothing more.
class CCorvelEncryption : public IEncryption
{
public:
    CCorvelEncryption() : IEncryption("CorvelEncryption", ENCRYPTION_PROTECTED) {}
    void Encrypt(uint8_t* bytes, size_t length) override;
    void Decrypt(uint8_t* bytes, size_t length) override;
};

// Reads JSON files through a file policy and writes them to the documents folder, plain or in
// the protected save format: "JZDATA", the checksum of the text as eight lower-case
// hexadecimal digits, then the text enciphered. Protected files are written as saves (see
// CSaveFile: verified, with a backup of the previous file). Reading never throws: a missing
// file reads as an empty object, and so does a damaged one, which is moved aside to
// "<name>.corrupt" when its folder is writable so that the next save cannot destroy it.
class CJSONWrapper
{
public:
    static constexpr char ProtectedTag[] = "JZDATA";
    static constexpr size_t ProtectedHeaderLength = 14;
    // Larger files are refused rather than read into memory.
    static constexpr uint64_t MaxFileSize = 256u * 1024u * 1024u;

    explicit CJSONWrapper(CBaseFileIO* fileIO) : m_fileIO(fileIO) {}

    // For owners that are made before the file IO exists (the definition factories).
    void SetFileIO(CBaseFileIO* fileIO) { m_fileIO = fileIO; }
    CBaseFileIO* GetFileIO() const { return m_fileIO; }

    // Refuse data that is not in the protected format (for data that must be our own).
    void SetProtectedOnly(bool protectedOnly) { m_protectedOnly = protectedOnly; }

    // Replaces the file in the documents folder; a failed write leaves the old file intact.
    bool Write(const json_spirit::Object& value, const std::string& path, eEncryptionType type,
               IFile::eWriteSyncBehaviour sync);
    bool Write(const json_spirit::mValue& value, const std::string& path, eEncryptionType type,
               IFile::eWriteSyncBehaviour sync);

    // Null when the file does not parse; an empty object when it does not open.
    json_spirit::mValue ReadValue(const std::string& path, const CFilePolicy& policy);
    json_spirit::mValue ReadValue(const std::string& path, bool fromDocuments);
    json_spirit::mObject ReadObject(const std::string& path, const CFilePolicy& policy);
    json_spirit::mObject ReadObject(const std::string& path, bool fromDocuments);
    // A file of the documents folder that a first start has not written yet (a cache, a queue):
    // absent, it reads as an empty object without a line.
    json_spirit::mValue ReadDocumentValueIfPresent(const std::string& path);
    json_spirit::mObject ReadDocumentIfPresent(const std::string& path);

    // Decodes (a protected body is deciphered in the caller's buffer) and parses.
    bool ParseJSONData(uint8_t* bytes, size_t length, json_spirit::mValue& value, bool silent);
    bool ParseJSONData(uint8_t* bytes, size_t length, Json::Value& value, bool silent);
    bool ParseUnencryptedJSONData(const std::string& text, json_spirit::mValue& value, bool silent);

    // The plain text of file bytes, and whether it may be used: a protected file must match
    // its checksum; plain text passes unless only protected data is accepted.
    bool DecodeFileData(uint8_t* bytes, size_t length, std::string& text) const;
    // The bytes of a file holding the text in the given format.
    static std::string EncodeFileData(const std::string& text, eEncryptionType type);

private:
    bool WriteText(const std::string& text, const std::string& path, eEncryptionType type,
                   IFile::eWriteSyncBehaviour sync);

    CBaseFileIO* m_fileIO;
    bool m_protectedOnly = false;
};
