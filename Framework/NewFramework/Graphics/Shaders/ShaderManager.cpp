/*
 * Builds GL programs from source and keeps a CPU copy of each uniform so that only changed values
 * are sent to GL. Sources come from asset files or from the built-in strings; both go through the
 * three-argument AddShader, which compiles, links and records the active uniforms under the hash
 * of the program's name. Callers then change values with SetParameterValue, which only marks them
 * dirty, and UseShader makes the program current and uploads what is dirty. The GL calls need the
 * context current on the calling thread. Failures go through one log keyed by kind and name, so a
 * fault repeated each frame is not reported each time.
 */
#include "Graphics/Shaders/ShaderManager.h"

#include "Analytics/JZAnalytics.h"
#include "BaseApplication/BasePointers.h"
#include "Graphics/Render/VertexFormat.h"
#include "IO/File/BaseFileIO.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <GLES2/gl2.h>
#include <cstring>

namespace
{
// The built-in programs. Every vertex shader writes gl_Position = ModelViewProj * Pos and passes
// the vertex colour on; textured ones pass the texture coordinate too.
std::string BuiltinVertex(bool textured, bool premultiplyAlpha)
{
    // The attribute names must match VertexAttributeNames, because AddShader ties them to their
    // indices by name; the varyings must match those declared by the fragment source.
    std::string source = "attribute vec4 Pos;\n"
                         "attribute lowp vec4 SrcColour;\n"
                         "uniform mat4 ModelViewProj;\n"
                         "varying vec4 DstColour;\n";
    if (textured)
        source += "attribute vec2 TexCoordIn;\nvarying vec2 TexCoordOut;\n";
    source += "void main()\n{\n    gl_Position = ModelViewProj * Pos;\n    DstColour = SrcColour;\n";
    // Scales the colour by its own alpha: (1, 0.5, 0, 0.5) leaves as (0.5, 0.25, 0, 0.5). Alpha
    // itself is unchanged.
    if (premultiplyAlpha)
        source += "    DstColour.rgb *= SrcColour.a;\n";
    if (textured)
        source += "    TexCoordOut = TexCoordIn;\n";
    return source + "}\n";
}

// Full precision where the GL has it, for the samples too: a driver may carry out
// lower-precision arithmetic in half floats, and a software rasteriser then cannot run the
// shader on its 8-bit path for flat 2D drawing.
std::string BuiltinFragment(const char* declarations, const char* colour)
{
    // The precision lines come before the declarations because GLSL ES gives fragment shaders no
    // default float precision, so a varying declared ahead of them would not compile.
    return std::string(
               "#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\nprecision highp sampler2D;\n"
               "#else\nprecision mediump float;\n#endif\n") +
           declarations + "void main()\n{\n    gl_FragColor = " + colour + ";\n}\n";
}

constexpr const char* TexturedDeclarations = "varying vec4 DstColour;\n"
                                             "varying vec2 TexCoordOut;\n"
                                             "uniform sampler2D Texture;\n";
constexpr const char* TexturedColour = "DstColour * texture2D(Texture, TexCoordOut)";

constexpr const char* LogSource = "Framework/NewFramework/Graphics/Shaders/ShaderManager";

void SendShaderError(const char* type, const std::string& name, const std::string& info)
{
    // The type is "compile" or "link"; for a compile error the name also carries the .vert or
    // .frag ending.
    SAnalyticsEvent event("ShaderError");
    event.AddParameter("type", type);
    event.AddParameter("name", name);
    event.AddParameter("info", info);
    JZAnalytics::GetInstance()->SendEvent(event, false, eAnalyticsChannel::Framework, 2);
}

// GL reports array uniforms as "name[0]" on some drivers and "name" on others.
std::string UniformBaseName(const char* name)
{
    std::string base(name);
    // "Lights[0]" becomes "Lights", so look-ups by name or hash work the same on either kind of
    // driver. A name with nothing before the suffix is kept whole.
    if (base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0)
        base.resize(base.size() - 3);
    return base;
}
} // namespace

bool CShaderManager::GetBuiltinSources(const std::string& name, std::string& vertexSource,
                                       std::string& fragmentSource)
{
    // The two textured programs share a fragment shader and differ only in whether the vertex
    // shader premultiplies the colour. An unknown name returns false and leaves both outputs
    // untouched.
    if (name == "default" || name == "default_premultiplyalpha")
    {
        vertexSource = BuiltinVertex(true, name == "default_premultiplyalpha");
        fragmentSource = BuiltinFragment(TexturedDeclarations, TexturedColour);
    }
    else if (name == "coloured")
    {
        vertexSource = BuiltinVertex(false, false);
        fragmentSource = BuiltinFragment("varying vec4 DstColour;\n", "DstColour");
    }
    else if (name == "overdraw")
    {
        vertexSource = BuiltinVertex(false, false);
        fragmentSource = BuiltinFragment("", "vec4(0.1, 1.0, 0.0, 0.1)");
    }
    else
        return false;
    return true;
}

// Without a registry there is no file IO: loading by name then fails, while programs given as
// source text still work.
CShaderManager::CShaderManager(IBasePointers* pointers, const std::string& glVersion)
    : m_pFileIO(pointers ? pointers->m_pFileIO : nullptr), m_glVersion(glVersion)
{
}

// GL programs die with the context; only the records go here.
CShaderManager::~CShaderManager() = default;

bool CShaderManager::ReadShaderFile(const std::string& path, std::string& text) const
{
    if (!m_pFileIO)
        return false;
    // With version "2.0", "Assets/Shaders/x.vert" is first looked for as
    // "Assets/Shaders/x.vert.2.0"; the plain path is opened only when that variant does not exist.
    const std::string variant = path + "." + m_glVersion;
    const CFilePolicy& policy = m_pFileIO->AssetPolicy;
    std::unique_ptr<IFile> file(
        m_pFileIO->OpenFile(m_pFileIO->FileExists(variant, policy) ? variant : path, policy, FILE_READ));
    if (!file)
        return false;
    const bool read = file->ReadString(text);
    file->Close(IFile::WRITE_NO_SYNC);
    return read;
}

bool CShaderManager::AddShader(const std::string& name)
{
    // Only a program that linked has a record, so a name that failed earlier is read and compiled
    // again on the next call.
    if (FindShader(StringHelper::HashFNV1a(name.c_str())))
        return true;
    const std::string vertexPath = "Assets/Shaders/" + name + ".vert";
    std::string vertexSource;
    if (!ReadShaderFile(vertexPath, vertexSource))
    {
        SKY_LOG("Could not find vertex shader at path '%s'.", vertexPath);
        return false;
    }
    const std::string fragmentPath = "Assets/Shaders/" + name + ".frag";
    std::string fragmentSource;
    if (!ReadShaderFile(fragmentPath, fragmentSource))
    {
        SKY_LOG("Could not find fragment shader at path '%s'.", fragmentPath);
        return false;
    }
    return AddShader(name, vertexSource, fragmentSource);
}

bool CShaderManager::AddShader(const std::string& name, const std::string& vertexSource,
                               const std::string& fragmentSource)
{
    // Both stages are compiled before either result is checked, so errors in the two sources
    // surface in one attempt.
    const GLuint vertexShader = CompileShader(name + ".vert", GL_VERTEX_SHADER, vertexSource);
    const GLuint fragmentShader = CompileShader(name + ".frag", GL_FRAGMENT_SHADER, fragmentSource);
    if (!vertexShader || !fragmentShader)
    {
        // One of the names may be 0 here, which glDeleteShader ignores.
        glDeleteShader(vertexShader);
        glDeleteShader(fragmentShader);
        return false;
    }
    const GLuint programName = glCreateProgram();
    glAttachShader(programName, vertexShader);
    glAttachShader(programName, fragmentShader);
    // Attribute bindings take effect only at link time, so they must precede glLinkProgram.
    // Binding a name the shader does not use is harmless, which lets one table serve every
    // program.
    for (GLuint index = 0; index < ATTRIBUTE_COUNT; ++index)
        glBindAttribLocation(programName, index, VertexAttributeNames[index]);
    glLinkProgram(programName);
    // The shaders go with the program.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);

    GLint linked = GL_FALSE;
    glGetProgramiv(programName, GL_LINK_STATUS, &linked);
    const size_t id = StringHelper::HashFNV1a(name.c_str());
    // A failed link returns before the record is touched, so an earlier program of the same name
    // stays usable.
    if (!linked)
    {
        char info[256] = {};
        glGetProgramInfoLog(programName, sizeof(info), nullptr, info);
        glDeleteProgram(programName);
        if (m_failures.Fail(LinkKey(name), "Shader '" + name + "' does not link; repeats are counted"))
        {
            SendShaderError("link", name, info);
            CLogger::GetInstance()->LogWithLocation(LogSource, __PRETTY_FUNCTION__, __LINE__, "%s", info);
        }
        return false;
    }
    // Success is noted under the missing key too, since UseShader may have reported this id before
    // the program was added.
    m_failures.Succeed(LinkKey(name));
    m_failures.Succeed(MissingKey(id));
    std::unique_ptr<SShaderProgram>& record = m_programs[id];
    if (!record)
        record = std::make_unique<SShaderProgram>();
    else
    {
        // Replaced in place, so that holders of the record keep a valid pointer.
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        // If the old program is current, the new one takes over first: GL keeps a deleted program
        // alive while it is in use, and drawing would otherwise go on with the old one.
        if (static_cast<GLuint>(current) == record->program)
            glUseProgram(programName);
        glDeleteProgram(record->program);
    }
    record->program = programName;
    record->name = name;
    record->id = id;
    ReadActiveUniforms(*record);
    return true;
}

void CShaderManager::ReadActiveUniforms(SShaderProgram& program) const
{
    // On a replacement this frees the old parameters, so an SShaderParameter pointer must not be
    // kept across AddShader, though the SShaderProgram pointer may be. Values set earlier are lost
    // and have to be set again.
    program.parametersByHash.clear();
    program.parametersByName.clear();
    GLint uniforms = 0;
    glGetProgramiv(program.program, GL_ACTIVE_UNIFORMS, &uniforms);
    for (GLint index = 0; index < uniforms; ++index)
    {
        char rawName[256] = {};
        GLint count = 0;
        GLenum type = 0;
        glGetActiveUniform(program.program, static_cast<GLuint>(index), sizeof(rawName) - 1, nullptr, &count,
                           &type, rawName);
        const std::string name = UniformBaseName(rawName);
        auto parameter = std::make_unique<SShaderParameter>();
        // For an array, the base name gives the location of element 0, from which SetParameter
        // uploads all count elements.
        parameter->location = glGetUniformLocation(program.program, name.c_str());
        parameter->type = type;
        parameter->count = count;
        parameter->size = GetParameterSize(type, count);
        // The buffer starts zeroed, as GL's own uniforms do after a link, so the copy agrees with
        // GL and dirty can start false.
        parameter->value = std::make_unique<uint8_t[]>(parameter->size);
        // The name map owns the parameter and the hash map only borrows it. The raw pointer is
        // taken before the move and stays valid because the object itself does not move.
        program.parametersByHash[StringHelper::HashFNV1a(name.c_str())] = parameter.get();
        program.parametersByName[name] = std::move(parameter);
    }
    // Cached to spare a look-up; null when the linked program has no active uniform of that name.
    program.builtin = FindParameterByName(&program, "ModelViewProj");
}

uint32_t CShaderManager::CompileShader(const std::string& name, uint32_t type, const std::string& source)
{
    // Returns a shader name that the caller must delete, or 0 on failure, in which case nothing is
    // left to release.
    const GLuint shader = glCreateShader(type);
    if (!shader)
    {
        SKY_LOG("glCreateShader returned 0.");
        if (const GLenum error = glGetError())
            SKY_LOG("GL error: %x\n", error);
        return 0;
    }
    const GLchar* text = source.c_str();
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
    {
        m_failures.Succeed(CompileKey(name));
        return shader;
    }

    char info[1024] = {};
    glGetShaderInfoLog(shader, sizeof(info), nullptr, info);
    glDeleteShader(shader);
    // A shader asked for again and again fails the same way: reported once, then counted.
    if (!m_failures.Fail(CompileKey(name), "Shader '" + name + "' does not compile; repeats are counted"))
        return 0;
    SendShaderError("compile", name, info);
    const std::string message = StringHelper::Format("Shader problems for shader '%s':\n%s", name, info);
    SKY_ASSERT(false, message.c_str());
    return 0;
}

std::string CShaderManager::CompileKey(const std::string& file)
{
    // Takes the name with its stage ending, so the two stages of a program are counted apart:
    // "Shader compile default.vert" and "Shader compile default.frag".
    return "Shader compile " + file;
}

std::string CShaderManager::LinkKey(const std::string& name)
{
    return "Shader link " + name;
}

std::string CShaderManager::MissingKey(size_t id)
{
    // Keyed by id because UseShader has only the hash when the look-up fails, with no name to
    // show.
    return "Shader id " + std::to_string(id);
}

void CShaderManager::ReportMissing(size_t id, const std::string& line)
{
    m_failures.Fail(MissingKey(id), line);
}

void CShaderManager::ReportMissingParameter(const SShaderProgram& program, const std::string& parameter,
                                            const std::string& line)
{
    // The program's name is part of the key, so the same parameter missing from two programs
    // counts as two failures.
    m_failures.Fail("Shader parameter " + program.name + "/" + parameter, line);
}

SShaderProgram* CShaderManager::FindShader(size_t id)
{
    auto found = m_programs.find(id);
    return found != m_programs.end() ? found->second.get() : nullptr;
}

bool CShaderManager::UseShader(size_t id)
{
    SShaderProgram* program = FindShader(id);
    if (!program)
    {
        // On failure the program that was current stays current, so the caller has to check the
        // result before drawing.
        ReportMissing(id, StringHelper::Format("Tried to use nonexistant shader id '%lu'.", id));
        return false;
    }
    glUseProgram(program->program);
    // glUniform calls act on the current program, so the upload has to follow glUseProgram.
    UploadDirtyParameters(program);
    return true;
}

void CShaderManager::UploadDirtyParameters(SShaderProgram* program)
{
    if (!program)
        return;
    // The program must already be current, or the values would go to another program's uniforms
    // and the flags would still be cleared.
    for (auto& [name, parameter] : program->parametersByName)
        if (parameter->dirty)
        {
            SetParameter(parameter.get());
            parameter->dirty = false;
        }
}

SShaderParameter* CShaderManager::FindParameterByName(SShaderProgram* program, std::string_view name)
{
    if (!program)
        return nullptr;
    auto found = program->parametersByName.find(name);
    return found != program->parametersByName.end() ? found->second.get() : nullptr;
}

SShaderParameter* CShaderManager::FindParameterByHash(SShaderProgram* program, size_t hash)
{
    if (!program)
        return nullptr;
    // The hash is that of the name without "[0]", as stored by ReadActiveUniforms.
    auto found = program->parametersByHash.find(hash);
    return found != program->parametersByHash.end() ? found->second : nullptr;
}

bool CShaderManager::SetParameterValue(SShaderParameter* parameter, const void* source, uint32_t length,
                                       uint32_t offset)
{
    if (!parameter || !source)
        return false;
    // The sum is made in 64 bits because it could wrap in 32: offset 0xFFFFFFFC plus length 8
    // would come out as 4 and pass. For a 64-byte matrix, offset 48 with length 16 just fits, and
    // offset 52 is refused.
    if (static_cast<uint64_t>(offset) + length > parameter->size)
    {
        SKY_LOG("Shader parameter value of %u bytes at offset %u does not fit its %u bytes; dropped", length,
                offset, parameter->size);
        return false;
    }
    uint8_t* target = parameter->value.get() + offset;
    // Equal bytes leave the flag as it was rather than clearing it, since an earlier change may
    // still be waiting for upload.
    if (std::memcmp(target, source, length) != 0)
    {
        std::memcpy(target, source, length);
        parameter->dirty = true;
    }
    return true;
}

void CShaderManager::SetParameter(const SShaderParameter* parameter)
{
    // Leaves the dirty flag alone; UploadDirtyParameters clears it after the call.
    const GLint at = parameter->location;
    const GLsizei n = parameter->count;
    const auto* f = reinterpret_cast<const GLfloat*>(parameter->value.get());
    const auto* i = reinterpret_cast<const GLint*>(parameter->value.get());
    switch (parameter->type)
    {
    // Booleans and samplers are stored as 32-bit integers; a sampler's value is the index of its
    // texture unit, not a texture name.
    case GL_INT:
    case GL_BOOL:
    case GL_SAMPLER_2D:
    case GL_SAMPLER_CUBE:
        glUniform1iv(at, n, i);
        break;
    case GL_FLOAT:
        glUniform1fv(at, n, f);
        break;
    case GL_FLOAT_VEC2:
        glUniform2fv(at, n, f);
        break;
    case GL_FLOAT_VEC3:
        glUniform3fv(at, n, f);
        break;
    case GL_FLOAT_VEC4:
        glUniform4fv(at, n, f);
        break;
    case GL_INT_VEC2:
    case GL_BOOL_VEC2:
        glUniform2iv(at, n, i);
        break;
    case GL_INT_VEC3:
    case GL_BOOL_VEC3:
        glUniform3iv(at, n, i);
        break;
    case GL_INT_VEC4:
    case GL_BOOL_VEC4:
        glUniform4iv(at, n, i);
        break;
    case GL_FLOAT_MAT2:
        // OpenGL ES 2.0 accepts only GL_FALSE for the transpose argument, so matrices must be
        // stored column by column.
        glUniformMatrix2fv(at, n, GL_FALSE, f);
        break;
    case GL_FLOAT_MAT3:
        glUniformMatrix3fv(at, n, GL_FALSE, f);
        break;
    case GL_FLOAT_MAT4:
        glUniformMatrix4fv(at, n, GL_FALSE, f);
        break;
    default:
        SKY_LOG("Unknown shader parameter type %lu", static_cast<unsigned long>(parameter->type));
        break;
    }
}

uint32_t CShaderManager::GetParameterSize(uint32_t type, int32_t count)
{
    // These sizes must agree with what SetParameter reads for the same type, since the value
    // buffer is allocated from them. Elements are tightly packed: a mat3 is 9 floats, 36 bytes,
    // with no padding per column.
    uint32_t element = 0;
    switch (type)
    {
    case GL_INT:
    case GL_FLOAT:
    case GL_BOOL:
    case GL_SAMPLER_2D:
    case GL_SAMPLER_CUBE:
        element = 4;
        break;
    case GL_FLOAT_VEC2:
    case GL_INT_VEC2:
    case GL_BOOL_VEC2:
        element = 8;
        break;
    case GL_FLOAT_VEC3:
    case GL_INT_VEC3:
    case GL_BOOL_VEC3:
        element = 12;
        break;
    case GL_FLOAT_VEC4:
    case GL_INT_VEC4:
    case GL_BOOL_VEC4:
    case GL_FLOAT_MAT2:
        element = 16;
        break;
    case GL_FLOAT_MAT3:
        element = 36;
        break;
    case GL_FLOAT_MAT4:
        element = 64;
        break;
    default:
        SKY_LOG("Unknown shader parameter type %lu", static_cast<unsigned long>(type));
        // Size 0 gives the parameter an empty value, so SetParameterValue refuses any non-empty
        // write and the parameter never becomes dirty.
        return 0;
    }
    // A vec2 array of 3 takes 8 * 3 = 24 bytes. A count of zero or less gives 0, as a negative one
    // would turn into a huge unsigned size.
    return count > 0 ? element * static_cast<uint32_t>(count) : 0;
}
