/*
 * Compiles and links GL programs, keeps their sources and settings so they can be made again, and
 * hands out three shared built-in ones. Both creation paths end in build(), which compiles the two
 * stages, binds attribute locations and links. Each Program registers with RenderContext, which
 * calls forgetGL() when the context is lost and remakeGL() once a new one is current. Uniform
 * locations are cached until the next link, while integer and float values are remembered by name
 * so that remakeGL() can replay them.
 */
#include "engine/render/program.h"

#include <string_view>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/render/gl.h"
#include "engine/render/render_context.h"

namespace twig {
namespace {

const char* const kPositionTextureColorVsh = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kPositionTextureColorFsh = R"(
precision mediump float;
uniform sampler2D u_texture;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

const char* const kPositionTextureVsh = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// Gives the same result as the coloured version when v_color is 1 in every channel, which lets the
// renderer swap it in for untinted quads.
const char* const kPositionTextureFsh = R"(
precision mediump float;
uniform sampler2D u_texture;
varying mediump vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

const char* const kPositionColorVsh = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_color;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
}
)";

const char* const kPositionColorFsh = R"(
precision mediump float;
varying lowp vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

// GLSL ES fragment shaders have no default float precision. Shader files written for desktop
// tools often leave it out, so give them one rather than fail on the device.
std::string withDefaultPrecision(const std::string& fsh) {
    // Any precision statement, wherever it stands, leaves the source untouched.
    if (fsh.find("precision ") != std::string::npos) return fsh;
    const std::string_view decl = "precision mediump float;\n";
    // #version must stay the first line.
    size_t pos = 0;
    size_t v = fsh.find("#version");
    if (v != std::string::npos) {
        size_t eol = fsh.find('\n', v);
        // For "#version 100\nvoid main()..." the newline is at 12, so the declaration goes in at
        // 13, the start of the second line.
        pos = eol == std::string::npos ? fsh.size() : eol + 1;
    }
    std::string out = fsh;
    // A source that ends on its #version line has no newline to insert after; one is added first,
    // or the declaration would run on into that line.
    if (pos == fsh.size() && (out.empty() || out.back() != '\n')) out += '\n', pos = out.size();
    out.insert(pos, decl);
    return out;
}

// Returns 0 on failure, with the shader already deleted, so callers only have to test the name.
// The driver's message is cut to fit the 1024-byte buffer.
GLuint compile(GLenum stage, const std::string& src) {
    GLuint s = glCreateShader(stage);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetShaderInfoLog(s, sizeof info, nullptr, info);
        log("twig", "%s shader does not compile: %s", stage == GL_VERTEX_SHADER ? "vertex" : "fragment",
            info);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

const char* spriteVertexShader() { return kPositionTextureColorVsh; }

Program::Program() { RenderContext::getInstance().add(this); }

Program* Program::createWithSource(const std::string& vsh, const std::string& fsh) {
    auto* p = new Program();
    p->vsh_ = vsh;
    p->fsh_ = withDefaultPrecision(fsh);
    // A half-built program still owns the shader names it got; the destructor deletes those that
    // are not 0.
    if (!p->build()) {
        delete p;
        return nullptr;
    }
    return p;
}

// Overwrites the three names without deleting old ones, so they must be 0 on entry: fresh from the
// constructor or after forgetGL().
bool Program::build() {
    vs_ = compile(GL_VERTEX_SHADER, vsh_);
    if (!vs_) return false;
    fs_ = compile(GL_FRAGMENT_SHADER, fsh_);
    if (!fs_) return false;
    handle_ = glCreateProgram();
    glAttachShader(handle_, vs_);
    glAttachShader(handle_, fs_);
    glBindAttribLocation(handle_, kAttribPosition, "a_position");
    glBindAttribLocation(handle_, kAttribColor, "a_color");
    glBindAttribLocation(handle_, kAttribTexCoord, "a_texCoord");
    // Locations only count at the next link, so these come before it. They follow the fixed three,
    // so a rebinding of one of those names wins.
    for (const auto& [name, location] : attributes_) glBindAttribLocation(handle_, location, name.c_str());
    return link();
}

void Program::forgetGL() {
    // With the names at 0 the destructor makes no delete calls, which could otherwise hit objects
    // of a newer context.
    handle_ = vs_ = fs_ = 0;
    uniforms_.clear();
}

void Program::remakeGL() {
    if (!build()) {
        log("twig", "a program could not be built again");
        return;
    }
    // The setters write back into the map being walked, but only to keys already there, so nothing
    // is inserted and the loop stays valid.
    for (const auto& [name, value] : ints_) setUniformInt(name, value);
    for (const auto& [name, value] : floats_) setUniformFloat(name, value);
}

Program* Program::createWithFiles(const std::string& vshFile, const std::string& fshFile) {
    auto& fu = Files::getInstance();
    auto vsh = fu.readFile(vshFile);
    if (!vsh) {
        log("twig", "shader file not found: %s", vshFile.c_str());
        return nullptr;
    }
    auto fsh = fu.readFile(fshFile);
    if (!fsh) {
        log("twig", "shader file not found: %s", fshFile.c_str());
        return nullptr;
    }
    Program* p = createWithSource(*vsh, *fsh);
    // The compile and link messages do not say which files were involved; this one does.
    if (!p) log("twig", "cannot build the program of %s and %s", vshFile.c_str(), fshFile.c_str());
    return p;
}

void Program::bindAttribLocation(const std::string& name, unsigned location) {
    // Remembered as well as bound, so that build() can repeat it in a new context.
    attributes_[name] = location;
    glBindAttribLocation(handle_, location, name.c_str());
    link();
}

bool Program::link() {
    glLinkProgram(handle_);
    // A relink may move uniforms, so locations found earlier no longer hold.
    uniforms_.clear();
    GLint ok = GL_FALSE;
    glGetProgramiv(handle_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetProgramInfoLog(handle_, sizeof info, nullptr, info);
        log("twig", "program does not link: %s", info);
        return false;
    }
    // Sprites always bind their texture to unit 0.
    GLint sampler = glGetUniformLocation(handle_, "u_texture");
    // (The program stays current: whoever draws next binds their own, and the previous one may
    // be a deleted name that can no longer be bound.)
    if (sampler >= 0) {
        glUseProgram(handle_);
        glUniform1i(sampler, 0);
    }
    return true;
}

void Program::use() { glUseProgram(handle_); }

int Program::getUniformLocation(const std::string& name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    GLint loc = glGetUniformLocation(handle_, name.c_str());
    // A missing uniform is cached too, as -1, so GL is asked once per name and link.
    uniforms_[name] = loc;
    return loc;
}

void Program::setUniformInt(const std::string& name, int value) {
    // Stored even when the program has no such uniform; the GL call is then skipped.
    ints_[name] = value;
    use();
    GLint loc = getUniformLocation(name);
    if (loc >= 0) glUniform1i(loc, value);
}

void Program::setUniformFloat(const std::string& name, float value) {
    floats_[name] = value;
    use();
    GLint loc = getUniformLocation(name);
    if (loc >= 0) glUniform1f(loc, value);
}

void Program::setProjection(const float* mat4) {
    // Unlike the setters above, this does not call use(): glUniform writes to the current program,
    // so the caller must have made this one current.
    GLint loc = getUniformLocation("u_MVPMatrix");
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, mat4);
}

Program::~Program() {
    // Unregistered first, so that a later loss or restore cannot reach a deleted object.
    RenderContext::getInstance().remove(this);
    if (handle_) glDeleteProgram(handle_);
    if (vs_) glDeleteShader(vs_);
    if (fs_) glDeleteShader(fs_);
}

ProgramCache& ProgramCache::getInstance() {
    static ProgramCache instance;
    return instance;
}

namespace {
// A standard program, built the first time it is asked for and kept.
Program* built(Program*& slot, const char* vsh, const char* fsh) {
    if (!slot) {
        slot = Program::createWithSource(vsh, fsh);
        // This reference keeps the program alive between frames. After a failed build the slot
        // stays null and the next call tries again.
        if (slot) slot->retain();
    }
    return slot;
}
}  // namespace

Program* ProgramCache::positionTextureColor() {
    return built(ptc_, kPositionTextureColorVsh, kPositionTextureColorFsh);
}

Program* ProgramCache::positionColor() { return built(pc_, kPositionColorVsh, kPositionColorFsh); }

Program* ProgramCache::positionTexture() { return built(pt_, kPositionTextureVsh, kPositionTextureFsh); }

void ProgramCache::clear() {
    safeRelease(ptc_);
    safeRelease(pc_);
    safeRelease(pt_);
}

}  // namespace twig
