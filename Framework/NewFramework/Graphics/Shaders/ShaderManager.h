#pragma once

#include "Utilities/RepeatedFailureLog.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class CBaseFileIO;
class IBasePointers;

// One active uniform of a program with a CPU copy of its value, uploaded only when it changed.
struct SShaderParameter
{
    int32_t location = -1;
    uint32_t type = 0; // GL uniform type
    int32_t count = 1; // array size
    std::unique_ptr<uint8_t[]> value;
    uint32_t size = 0; // bytes of value
    bool dirty = false;
};

// Lets a parameter be found by a name in a view, with no string made for the look-up.
struct SParameterNameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

struct SShaderProgram
{
    uint32_t program = 0;
    std::string name;
    size_t id = 0; // FNV-1a of the name
    std::unordered_map<std::string, std::unique_ptr<SShaderParameter>, SParameterNameHash, std::equal_to<>>
        parametersByName;
    std::unordered_map<size_t, SShaderParameter*> parametersByHash;
    SShaderParameter* builtin = nullptr; // "ModelViewProj"
};

// Every GLSL program of the engine, by shader id (the FNV-1a hash of the program's name).
// Lives on the render thread: the render layer creates it and is its only caller.
class CShaderManager
{
public:
    // Built-in programs the render layer adds at start-up.
    static constexpr const char* DefaultName = "default";
    static constexpr const char* BuiltinNames[4] = {DefaultName, "default_premultiplyalpha", "coloured",
                                                    "overdraw"};
    // The built-ins ordinary frames draw with; the other two serve particular views.
    static constexpr const char* EverydayBuiltinNames[2] = {DefaultName, "coloured"};
    static bool GetBuiltinSources(const std::string& name, std::string& vertexSource,
                                  std::string& fragmentSource);

    // Shader files are read through the registry's file IO.
    CShaderManager(IBasePointers* pointers, const std::string& glVersion);
    virtual ~CShaderManager();
    CShaderManager(const CShaderManager&) = delete;
    CShaderManager& operator=(const CShaderManager&) = delete;

    // Reads "Assets/Shaders/<name>.vert" and ".frag" through the file IO's asset policy,
    // preferring the files for this GL version ("<file>.<major>.<minor>"); a program already
    // added is not read again.
    bool AddShader(const std::string& name);
    // Compiles and links; a program of the same name is replaced.
    bool AddShader(const std::string& name, const std::string& vertexSource,
                   const std::string& fragmentSource);
    uint32_t CompileShader(const std::string& name, uint32_t type, const std::string& source);

    SShaderProgram* FindShader(size_t id);
    bool UseShader(size_t id);
    // Failures that repeat every frame: the first of each kind is logged, the rest counted.
    void ReportMissing(size_t id, const std::string& line);
    void ReportMissingParameter(const SShaderProgram& program, const std::string& parameter,
                                const std::string& line);
    const CRepeatedFailureLog& GetFailures() const { return m_failures; }
    // The failure log's keys.
    static std::string CompileKey(const std::string& file);
    static std::string LinkKey(const std::string& name);
    static std::string MissingKey(size_t id);
    void UploadDirtyParameters(SShaderProgram* program);

    static SShaderParameter* FindParameterByName(SShaderProgram* program, std::string_view name);
    static SShaderParameter* FindParameterByHash(SShaderProgram* program, size_t hash);
    static SShaderParameter* GetBuiltinParameter(SShaderProgram* program)
    {
        return program ? program->builtin : nullptr;
    }
    // Copies length bytes to the value at offset; dirty only when the bytes differ. Bytes that
    // would reach past the value are refused (logged) and nothing changes.
    static bool SetParameterValue(SShaderParameter* parameter, const void* source, uint32_t length,
                                  uint32_t offset);
    // Uploads one parameter to the current GL program.
    static void SetParameter(const SShaderParameter* parameter);
    static uint32_t GetParameterSize(uint32_t type, int32_t count);

    const std::string& GetVersionText() const { return m_glVersion; }

private:
    // The text of an asset file, preferring its variant for this GL version.
    bool ReadShaderFile(const std::string& path, std::string& text) const;
    void ReadActiveUniforms(SShaderProgram& program) const;

    CBaseFileIO* m_pFileIO;
    std::string m_glVersion;
    std::map<size_t, std::unique_ptr<SShaderProgram>> m_programs;
    CRepeatedFailureLog m_failures;
};
