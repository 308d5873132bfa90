/*
 * Runs CShaderManager against a headless GL context, so that compiling, linking, finding uniforms
 * and uploading them go through a real driver. The fixture makes the context current, points file
 * reads at a temporary folder and builds the manager with the version the context reports. Tests
 * add programs from source strings or from asset files, look them up by the hash of their name,
 * and check the program record, the GL state, the log or the recorded analytics. Parameter values
 * are first stored in the record and reach GL when the program is used.
 */
#include "BaseApplication/BasePointers.h"
#include "BuildPaths.h"
#include "Graphics/Shaders/ShaderManager.h"
#include "Platform/Linux/HeadlessGLView.h"
#include "Platform/OpenGL/GLRenderLayer.h"
#include "Support/AnalyticsRecorder.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"
#include "Utilities/StringHelper.h"

#include <GLES2/gl2.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace
{
// Declares the ModelViewProj matrix, so programs built on it have the uniform that
// GetBuiltinParameter returns; the "flat" program leaves it out to get null.
constexpr const char* PlainVertex = R"(
attribute vec4 Pos;
uniform mat4 ModelViewProj;
void main() { gl_Position = ModelViewProj * Pos; }
)";

// The colour expression has to read every uniform a test looks up, because a GLSL compiler may
// drop unused ones and they would not be found. GLSL ES gives fragment shaders no default float
// precision, hence the first line.
std::string FragmentWith(const std::string& uniforms, const std::string& colour)
{
    return "precision mediump float;\n" + uniforms + "\nvoid main() { gl_FragColor = " + colour + "; }\n";
}

// Programs are added by name but found and used by this hash of the name, so it has to match the
// one the manager files them under.
size_t Id(const char* name)
{
    return StringHelper::HashFNV1a(name);
}

// A GL context on the test's thread and a shader manager reading from a temporary asset folder.
class ShaderManagerTest : public testing::Test
{
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs; resetting the empty
    // shaders pointer is harmless then.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(view.Create(error)) << error;
        ASSERT_TRUE(view.MakeCurrent());
        int32_t major = 0, minor = 0;
        // Needs the current context from the step before. Version 3.2, for example, becomes the
        // text "3.2", which also serves as a file suffix.
        GLRenderLayer::GetGLVersion(major, minor);
        pointers.m_pFileIO = files.io.get();
        shaders = std::make_unique<CShaderManager>(&pointers, StringHelper::Format("%d.%d", major, minor));
    }
    void TearDown() override
    {
        // The manager goes while the context is still current, so GL calls made during its
        // destruction still have a context.
        shaders.reset();
        view.ReleaseCurrent();
    }

    void WriteAsset(const std::string& name, const std::string& text)
    {
        files.folder.Write(TestFileIO::AssetFolder() + "Assets/Shaders/" + name, text);
    }

    // Members are destroyed in reverse order, so the manager never outlives the file access and
    // base pointers it was given.
    CHeadlessGLView view{16, 16};
    TestFileIO files;
    IBasePointers pointers;
    std::unique_ptr<CShaderManager> shaders;
};
} // namespace

TEST_F(ShaderManagerTest, BuiltinProgramsLinkAndAddingOneAgainReplacesItsRecord)
{
    for (const char* name : CShaderManager::BuiltinNames)
    {
        std::string vertex, fragment;
        ASSERT_TRUE(CShaderManager::GetBuiltinSources(name, vertex, fragment));
        EXPECT_TRUE(shaders->AddShader(name, vertex, fragment)) << name;
        ASSERT_NE(shaders->FindShader(Id(name)), nullptr);
        EXPECT_NE(CShaderManager::GetBuiltinParameter(shaders->FindShader(Id(name))), nullptr) << name;
    }
    SShaderProgram* first = shaders->FindShader(Id("default"));
    // Copied as a number, because adding the program again overwrites the record that first points
    // to.
    const uint32_t firstProgram = first->program;
    // Makes the old program current in GL, so the later query can tell whether the replacement is
    // bound in its place.
    ASSERT_TRUE(shaders->UseShader(Id("default")));
    std::string vertex, fragment;
    CShaderManager::GetBuiltinSources("default", vertex, fragment);
    ASSERT_TRUE(shaders->AddShader("default", vertex, fragment));
    // The record keeps its address across a replacement, so pointers held by callers stay valid
    // while the GL program inside changes.
    EXPECT_EQ(shaders->FindShader(Id("default")), first);
    EXPECT_NE(first->program, firstProgram);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<uint32_t>(current), first->program); // the replacement took over
    EXPECT_NE(CShaderManager::FindParameterByHash(first, Id("Texture")), nullptr);
}

TEST_F(ShaderManagerTest, FilesForThisGLVersionArePreferredAndAProgramIsReadOnce)
{
    WriteAsset("tinted.vert", PlainVertex);
    WriteAsset("tinted.frag", FragmentWith("uniform vec4 Plain;", "Plain"));
    // With version text "3.2" this is "tinted.frag.3.2". The two fragment files declare different
    // uniforms, so the uniform found in the linked program tells which file was compiled.
    WriteAsset("tinted.frag." + shaders->GetVersionText(),
               FragmentWith("uniform vec4 ForThisVersion;", "ForThisVersion"));
    WriteAsset("plain.vert", PlainVertex);
    WriteAsset("plain.frag", FragmentWith("uniform vec4 Plain;", "Plain"));
    ASSERT_TRUE(shaders->AddShader("tinted"));
    ASSERT_TRUE(shaders->AddShader("plain"));
    EXPECT_NE(CShaderManager::FindParameterByName(shaders->FindShader(Id("tinted")), "ForThisVersion"),
              nullptr);
    EXPECT_NE(CShaderManager::FindParameterByName(shaders->FindShader(Id("plain")), "Plain"), nullptr);

    // Adding by name returns true for a program already loaded without compiling the file again; a
    // second read would fail on this text.
    WriteAsset("tinted.frag." + shaders->GetVersionText(), "not even GLSL");
    EXPECT_TRUE(shaders->AddShader("tinted"));

    LogCapture log;
    EXPECT_FALSE(shaders->AddShader("missing"));
    EXPECT_TRUE(log.Contains("Could not find vertex shader at path 'Assets/Shaders/missing.vert'."));
}

TEST_F(ShaderManagerTest, UniformsAreDiscoveredSizedAndUploadedOnlyWhenChanged)
{
    // Reading Bones[39], the last element, keeps the whole array active; a driver may report a
    // shorter array when the high elements are unused.
    ASSERT_TRUE(shaders->AddShader(
        "bones", PlainVertex,
        FragmentWith("uniform mat4 Bones[40];\nuniform vec4 Tint;", "Tint * Bones[39][0]")));
    SShaderProgram* program = shaders->FindShader(Id("bones"));
    // Found by its bare name, although GL itself reports an array uniform as "Bones[0]".
    SShaderParameter* bones = CShaderManager::FindParameterByName(program, "Bones");
    ASSERT_NE(bones, nullptr);
    EXPECT_EQ(bones->count, 40);
    // 40 matrices × 16 floats × 4 bytes = 2560 bytes.
    EXPECT_EQ(bones->size, 2560u);

    SShaderParameter* tint = CShaderManager::FindParameterByName(program, "Tint");
    ASSERT_NE(tint, nullptr);
    const float red[4] = {1, 0, 0, 1};
    // Only stores the bytes and marks the parameter dirty; UseShader uploads it and clears the
    // mark.
    ASSERT_TRUE(CShaderManager::SetParameterValue(tint, red, sizeof red, 0));
    EXPECT_TRUE(tint->dirty);
    ASSERT_TRUE(shaders->UseShader(Id("bones")));
    EXPECT_FALSE(tint->dirty);
    float uploaded[4] = {};
    // Read back from the driver, not from the record, so this proves that the upload happened.
    glGetUniformfv(program->program, tint->location, uploaded);
    EXPECT_EQ(uploaded[0], 1.0f);
    EXPECT_TRUE(CShaderManager::SetParameterValue(tint, red, sizeof red, 0));
    EXPECT_FALSE(tint->dirty); // the same bytes: nothing to upload

    // Bytes past the value are refused whole.
    LogCapture log;
    const float five[5] = {9, 9, 9, 9, 9};
    EXPECT_FALSE(CShaderManager::SetParameterValue(tint, five, sizeof five, 0));
    // Sixteen bytes starting at offset 4 would end at byte 20, past the 16 bytes of a vec4.
    EXPECT_FALSE(CShaderManager::SetParameterValue(tint, red, sizeof red, 4));
    EXPECT_FALSE(tint->dirty);
    // The last component is still the 1 from red: a partial write of five would have left 9, and
    // the shifted copy of red would have left 0.
    EXPECT_EQ(reinterpret_cast<const float*>(tint->value.get())[3], 1.0f);
    EXPECT_TRUE(log.Contains("does not fit"));
}

TEST_F(ShaderManagerTest, AProgramWithoutTheMatrixUniformStillLinksAndRuns)
{
    ASSERT_TRUE(shaders->AddShader("flat", "attribute vec4 Pos;\nvoid main() { gl_Position = Pos; }\n",
                                   FragmentWith("", "vec4(1.0)")));
    EXPECT_EQ(CShaderManager::GetBuiltinParameter(shaders->FindShader(Id("flat"))), nullptr);
    EXPECT_TRUE(shaders->UseShader(Id("flat")));

    LogCapture log;
    EXPECT_FALSE(shaders->UseShader(Id("never added")));
    EXPECT_TRUE(
        log.Contains("Tried to use nonexistant shader id '" + std::to_string(Id("never added")) + "'."));
}

TEST_F(ShaderManagerTest, CompileAndLinkFailuresAreReportedAndAddNothing)
{
    // Has to exist before the first failure to catch its event.
    AnalyticsRecorder analytics;
    LogCapture log;
    EXPECT_FALSE(shaders->AddShader("broken", "this is not GLSL", FragmentWith("", "vec4(1.0)")));
    // The fragment shader reads a varying that the vertex shader never declares.
    EXPECT_FALSE(
        shaders->AddShader("unlinked", PlainVertex, FragmentWith("varying vec4 Missing;", "Missing")));
    EXPECT_EQ(shaders->FindShader(Id("broken")), nullptr);
    EXPECT_EQ(shaders->FindShader(Id("unlinked")), nullptr);

    std::vector<std::string> errors;
    for (const SAnalyticsEvent& event : analytics.queuedEvents)
        if (event.name == "ShaderError")
            errors.push_back(event.parameters.at("type") + ":" + event.parameters.at("name"));
    // A compile failure is named after the stage, "broken.vert", and a link failure after the
    // whole program, since no single stage is at fault. The order is that of the failures.
    EXPECT_EQ(errors, (std::vector<std::string>{"compile:broken.vert", "link:unlinked"}));
    EXPECT_TRUE(log.Contains("Shader problems for shader 'broken.vert':"));
}

TEST_F(ShaderManagerTest, FailuresRepeatedEveryFrameAreLoggedOnceThenCounted)
{
    AnalyticsRecorder analytics;
    LogCapture log;
    // Counts matching lines, so a text that occurs twice in one line still counts once.
    auto count = [&log](const std::string& text)
    {
        size_t n = 0;
        for (const std::string& line : log.Lines())
            n += line.find(text) != std::string::npos;
        return n;
    };
    for (int frame = 0; frame < 60; ++frame)
    {
        // Each frame fails under two separate keys: the stage that does not compile, and the id
        // that was consequently never added.
        EXPECT_FALSE(shaders->AddShader("broken", "this is not GLSL", FragmentWith("", "vec4(1.0)")));
        EXPECT_FALSE(shaders->UseShader(Id("broken")));
    }
    EXPECT_EQ(count("Shader problems for shader 'broken.vert'"), 1u);
    EXPECT_EQ(count("Tried to use nonexistant shader id"), 1u);
    // Of 60 failures the first is logged and the other 59 are only counted.
    EXPECT_EQ(shaders->GetFailures().GetRepeats(CShaderManager::CompileKey("broken.vert")), 59u);
    EXPECT_EQ(shaders->GetFailures().GetRepeats(CShaderManager::MissingKey(Id("broken"))), 59u);
    size_t reported = 0;
    for (const SAnalyticsEvent& event : analytics.queuedEvents)
        reported += event.name == "ShaderError";
    EXPECT_EQ(reported, 1u);

    // Mended, the program says how often it failed unseen, and a later failure is logged again.
    ASSERT_TRUE(shaders->AddShader("broken", PlainVertex, FragmentWith("", "vec4(1.0)")));
    // Adding the program successfully closes both keys at once: the missing id is reported as
    // working before UseShader is called again.
    EXPECT_TRUE(log.Contains("Shader compile broken.vert works again after 59 more failures"));
    EXPECT_TRUE(
        log.Contains("Shader id " + std::to_string(Id("broken")) + " works again after 59 more failures"));
    EXPECT_TRUE(shaders->UseShader(Id("broken")));
    EXPECT_FALSE(shaders->AddShader("broken", "still not GLSL", FragmentWith("", "vec4(1.0)")));
    EXPECT_EQ(count("Shader problems for shader 'broken.vert'"), 2u);
}

TEST_F(ShaderManagerTest, ShippedProgramsBuildAndKeepTheUniformsTheEngineSets)
{
    // Read straight from the source tree and copied into the temporary folder, so the manager
    // loads the files by its normal asset path.
    const std::string shipped = std::string(SKYRALLY_SOURCE_DIR) + "/Content/Shaders/";
    // Uniform names that must survive linking; one that is renamed or optimised away is no longer
    // found and fails the test.
    const std::map<std::string, std::vector<std::string>> programs = {
        {"sdf_font", {"ColourTop", "ColourBottom", "HighlightColour", "GradMarginTop", "GradMarginBottom"}},
        {"sdf_font_outline",
         {"ColourTop", "ColourBottom", "HighlightColour", "GradMarginTop", "GradMarginBottom", "OutlineWidth",
          "OutlineColour"}},
        {"default_cutout", {"Texture"}},
        {"saturation_default_alpha", {"Texture", "saturation"}},
    };
    for (const auto& [name, uniforms] : programs)
    {
        for (const char* suffix : {".vert", ".frag"})
        {
            std::ifstream file(shipped + name + suffix);
            ASSERT_TRUE(file) << name << suffix;
            WriteAsset(name + suffix, std::string(std::istreambuf_iterator<char>(file), {}));
        }
        ASSERT_TRUE(shaders->AddShader(name)) << name;
        SShaderProgram* program = shaders->FindShader(Id(name.c_str()));
        EXPECT_NE(CShaderManager::GetBuiltinParameter(program), nullptr) << name;
        for (const std::string& uniform : uniforms)
            EXPECT_NE(CShaderManager::FindParameterByName(program, uniform), nullptr)
                << name << " " << uniform;
    }
}
