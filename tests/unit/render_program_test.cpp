// Shader programs: built from files on the search path, fixed attribute locations, integer
// uniforms set at the moment the queue reaches a custom command, and failures that log.
#include "tests/unit/render_fixture.h"

using namespace twig;
using namespace render_test;

namespace {

// Builds shader programs from files and from inline source, then judges them by GL's location
// queries, by drawn pixels and by the log. Tests that draw only queue their work on the fixture's
// renderer_; nothing reaches GL until render() walks the queue, so pixels are read after or during
// that walk. Tests that load from files write them to a temp dir and point the shared Files search
// path at it before creating the program. The failure cases are one table run through a single
// parameterised test.
const char* const kSpriteVsh = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// One solid colour from two integer uniforms, the texture's alpha kept. No precision statement,
// as shader files written for desktop GL tend to have none.
const char* const kSolidFsh = R"(
uniform sampler2D u_texture;
uniform int u_color_red;
uniform int u_color_blue;
varying vec2 v_texCoord;
void main() {
    float a = texture2D(u_texture, v_texCoord).a;
    gl_FragColor = vec4(float(u_color_red) / 255.0, 0.0, float(u_color_blue) / 255.0, a);
}
)";

class RenderProgram : public RenderFixture {};

TEST_F(RenderProgram, FileProgramTakesIntegerUniformsFromCustomCommands) {
    TempDir dir;
    dir.write("Solid.vsh", kSpriteVsh);
    dir.write("Solid.fsh", kSolidFsh);
    Files::getInstance().setSearchPaths({dir.path.string()});
    Program* p = Program::createWithFiles("Solid.vsh", "Solid.fsh");
    ASSERT_NE(p, nullptr);
    // Only these two are asked for: kSpriteVsh declares a_color but never uses it, and the linker
    // may drop an unused attribute, whose location then reads -1.
    EXPECT_EQ(glGetAttribLocation(p->getHandle(), "a_position"), GLint(kAttribPosition));
    EXPECT_EQ(glGetAttribLocation(p->getHandle(), "a_texCoord"), GLint(kAttribTexCoord));

    RenderTarget* rt = RenderTarget::create(kW, kH);
    ASSERT_NE(rt, nullptr);
    Texture* opaque = solidTexture({255, 255, 255, 255});
    Texture* clear = solidTexture({255, 255, 255, 0});
    // Returns a command holding its own copy of red and blue, so the two queued commands keep
    // different numbers. The program is held as a bare pointer and has to live until render() has
    // run.
    auto colour = [p](int red, int blue) {
        return [p, red, blue] {
            p->setUniformInt("u_color_red", red);
            p->setUniformInt("u_color_blue", blue);
        };
    };
    rt->beginWithClear(renderer_, {0, 0, 0, 0});
    renderer_.addCustom(colour(255, 0));
    // ADDITIVE weights the source by its alpha and adds it to the target. The first quad covers 0
    // to 20 and the later one 10 to 30, so (15, 15) gets 255 red plus 255 blue, and its alpha sum
    // clamps at 255.
    addQuad(opaque, makeQuad(0, 0, 20, 20), BlendFunc::ADDITIVE, p);
    addQuad(clear, makeQuad(40, 0, 10, 10), BlendFunc::ADDITIVE, p);
    renderer_.addCustom(colour(0, 255));
    addQuad(opaque, makeQuad(10, 10, 20, 20), BlendFunc::ADDITIVE, p);
    Image img;
    // Queued before end() so that it reads while the render target is still bound. img is captured
    // by reference and stays empty until render() below.
    renderer_.addCustom([&] { img = readBound(0, 0, kW, kH); });
    rt->end(renderer_);
    // Set last at queue time; if the uniforms were applied now, both quads would come out blue.
    colour(0, 255)();
    renderer_.render();

    EXPECT_TRUE(near(img.at(5, 5), {255, 0, 0, 255}));
    EXPECT_TRUE(near(img.at(15, 15), {255, 0, 255, 255}));
    EXPECT_TRUE(near(img.at(25, 25), {0, 0, 255, 255}));
    EXPECT_TRUE(near(img.at(35, 35), {0, 0, 0, 0}));
    // A transparent texel stays transparent whatever colour the uniforms ask for.
    EXPECT_TRUE(near(img.at(45, 5), {0, 0, 0, 0}));
}

TEST_F(RenderProgram, AttributesGetFixedLocationsWhateverTheirOrderInTheSource) {
    // Attributes are declared in the reverse of the expected order, and v reads both a_color and
    // a_texCoord to keep them active; an unused one could report -1.
    Program* p = Program::createWithSource(R"(
        attribute vec2 a_texCoord;
        attribute vec4 a_color;
        attribute vec4 a_position;
        uniform mat4 u_MVPMatrix;
        varying vec4 v;
        void main() { gl_Position = u_MVPMatrix * a_position; v = a_color + vec4(a_texCoord, 0.0, 0.0); }
    )",
                                           "precision mediump float; varying vec4 v;"
                                           "void main() { gl_FragColor = v; }");
    ASSERT_NE(p, nullptr);
    // Plain numbers rather than the kAttrib constants, so that renumbering the constants fails
    // here too.
    EXPECT_EQ(glGetAttribLocation(p->getHandle(), "a_position"), 0);
    EXPECT_EQ(glGetAttribLocation(p->getHandle(), "a_color"), 1);
    EXPECT_EQ(glGetAttribLocation(p->getHandle(), "a_texCoord"), 2);
}

TEST_F(RenderProgram, RebindingAnAttributeRelinksAndDraws) {
    Program* p = Program::createWithSource(
        "attribute vec4 pos; attribute vec4 a_color; uniform mat4 u_MVPMatrix; varying vec4 v;"
        "void main() { gl_Position = u_MVPMatrix * pos; v = a_color; }",
        "precision mediump float; uniform float u_gain; varying vec4 v;"
        "void main() { gl_FragColor = v * u_gain; }");
    ASSERT_NE(p, nullptr);
    // GL applies a new attribute binding only at the next link, so the query below sees it only if
    // this call links the program again.
    p->bindAttribLocation("pos", kAttribPosition);
    EXPECT_EQ(glGetAttribLocation(p->getHandle(), "pos"), GLint(kAttribPosition));
    // Must follow the rebinding: linking sets uniforms back to zero, and a gain of 0 would draw
    // nothing.
    p->setUniformFloat("u_gain", 0.5f);
    addQuad(nullptr, makeQuad(0, 0, kW, kH, {255, 255, 255, 255}), BlendFunc::ALPHA_PREMULTIPLIED, p);
    renderer_.render();
    // White times 0.5 is 127.5, rounded to 128, over black. Alpha is 0.5 from the quad plus half
    // of the screen's opaque 1, which gives 255 again.
    EXPECT_TRUE(near(screen().at(10, 10), {128, 128, 128, 255}));
}

TEST_F(RenderProgram, StandardProgramsAreBuiltOnceAndShared) {
    auto& cache = ProgramCache::getInstance();
    Program* ptc = cache.positionTextureColor();
    Program* pc = cache.positionColor();
    ASSERT_TRUE(ptc && pc);
    EXPECT_NE(ptc, pc);
    // Runs the releases that were put off, so the pointers compared next stay good only if the
    // cache holds references of its own.
    Ref::drainDeferred();
    EXPECT_EQ(cache.positionTextureColor(), ptc);
    EXPECT_EQ(cache.positionColor(), pc);
    EXPECT_GE(glGetUniformLocation(ptc->getHandle(), "u_MVPMatrix"), 0);
    EXPECT_GE(glGetUniformLocation(pc->getHandle(), "u_MVPMatrix"), 0);
}

// Both file names are passed to the loader in each case; a null source leaves that name without a
// file, which is how a missing file is made.
struct BadProgram {
    const char* name;
    const char* vshFile;  // written to the temp dir unless null
    const char* vsh;
    const char* fshFile;
    const char* fsh;
    const char* logged;  // part of the log line that names the problem
};

// Test names and failures show the case by name.
void PrintTo(const BadProgram& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class RenderProgramFailure : public RenderFixture, public ::testing::WithParamInterface<BadProgram> {};

TEST_P(RenderProgramFailure, GivesNullAndLogs) {
    const BadProgram& c = GetParam();
    TempDir dir;
    if (c.vsh) dir.write(c.vshFile, c.vsh);
    if (c.fsh) dir.write(c.fshFile, c.fsh);
    Files::getInstance().setSearchPaths({dir.path.string()});
    // Starts capturing after the files are written, so the lines counted come from building the
    // program.
    LogCapture logs;
    EXPECT_EQ(Program::createWithFiles(c.vshFile, c.fshFile), nullptr);
    EXPECT_GE(logs.count("twig", c.logged), 1);
    // A failed build must not leave objects waiting for release once the queue is drained.
    Ref::drainDeferred();
    EXPECT_EQ(Ref::pendingCount(), 0u);
}

// Each case breaks one thing and keeps the other stage good, so the logged text can be tied to its
// cause: the missing file's name, the stage that failed to compile, or the link. The names become
// test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderProgramFailure,
    ::testing::Values(
        BadProgram{"MissingVertexFile", "none.vsh", nullptr, "Solid.fsh", kSolidFsh, "none.vsh"},
        BadProgram{"MissingFragmentFile", "Solid.vsh", kSpriteVsh, "none.fsh", nullptr, "none.fsh"},
        BadProgram{"VertexDoesNotCompile", "Bad.vsh", "void main() { gl_Position = nope; }", "Solid.fsh",
                   kSolidFsh, "vertex"},
        BadProgram{"FragmentDoesNotCompile", "Solid.vsh", kSpriteVsh, "Bad.fsh",
                   "void main() { gl_FragColor = 1; }", "fragment"},
        // The fragment reads a varying the vertex stage never declares.
        BadProgram{"StagesDoNotLink", "Solid.vsh", kSpriteVsh, "Odd.fsh",
                   "precision mediump float; varying vec4 v_other;"
                   "void main() { gl_FragColor = v_other; }",
                   "link"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
