// Shader programs: built from source or from shader files, with attribute binding before link.
#pragma once
#include <map>
#include <string>

#include "engine/base/ref.h"

namespace twig {

// Fixed attribute locations of sprite vertices.
enum VertexAttrib : unsigned { kAttribPosition = 0, kAttribColor = 1, kAttribTexCoord = 2 };

class Program : public Ref {
public:
    // Compiles both stages; nullptr and a log line when either fails. Binds a_position,
    // a_color and a_texCoord to the fixed locations before linking. A fragment stage without a
    // precision statement gets "precision mediump float;". The sampler "u_texture" reads unit 0.
    // Autoreleased: retain it to keep it.
    static Program* createWithSource(const std::string& vsh, const std::string& fsh);
    static Program* createWithFiles(const std::string& vshFile, const std::string& fshFile);

    // Rebinds an attribute and relinks (for programs that name their attributes differently).
    void bindAttribLocation(const std::string& name, unsigned location);
    bool link();
    void use();
    // The GL program name.
    unsigned getHandle() const { return handle_; }
    int getUniformLocation(const std::string& name);
    // Sets a uniform now (the program is made current).
    void setUniformInt(const std::string& name, int value);
    void setUniformFloat(const std::string& name, float value);
    // The projection uniform "u_MVPMatrix" (column-major 4x4) of the current program; set by the
    // renderer per draw.
    void setProjection(const float* mat4);
    // The GL context went: the names are forgotten (not deleted). remakeGL() builds the program
    // again from its sources in the current context, with its attribute bindings and the
    // integer and float uniforms last set.
    void forgetGL();
    void remakeGL();

protected:
    ~Program() override;

private:
    Program();
    bool build();
    unsigned handle_ = 0, vs_ = 0, fs_ = 0;
    std::map<std::string, int> uniforms_;
    std::string vsh_, fsh_;
    std::map<std::string, unsigned> attributes_;
    std::map<std::string, int> ints_;
    std::map<std::string, float> floats_;
};

// The vertex stage of the standard sprite program (a_position, a_color and a_texCoord in;
// v_color and v_texCoord out), for programs that only shade pixels their own way.
const char* spriteVertexShader();

// The standard programs, built on first use once a GL context exists.
class ProgramCache {
public:
    static ProgramCache& getInstance();
    // Textured sprite: position, texture coordinate and vertex colour (premultiplied).
    Program* positionTextureColor();
    // Untextured, vertex colour only (fades, solid quads).
    Program* positionColor();
    // Textured, no vertex colour: what positionTextureColor draws when every colour is white.
    // The renderer uses it for such batches; Mesa's rasteriser runs a bare texture fetch on a
    // much cheaper path than one multiplied by a colour.
    Program* positionTexture();
    void clear();

private:
    Program* ptc_ = nullptr;
    Program* pc_ = nullptr;
    Program* pt_ = nullptr;
};

}  // namespace twig
