// Shared set-up of the render tests: real GL on a headless view, a renderer drawing into it,
// and small helpers to build quads and look at pixels.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/platform/platform_view.h"
#include "engine/render/gl.h"
#include "engine/render/program.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace render_test {

struct Px {
    int r = 0, g = 0, b = 0, a = 0;
};

inline std::ostream& operator<<(std::ostream& os, const Px& p) {
    return os << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

// Channels equal within tol (blending rounds differently per driver).
inline ::testing::AssertionResult near(const Px& got, const Px& want, int tol = 2) {
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
        std::abs(got.b - want.b) <= tol && std::abs(got.a - want.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got << ", want " << want;
}

// A picture as rows top-down, RGBA.
struct Image {
    std::string rgba;
    int width = 0, height = 0;
    // x from the left, y from the top of the picture.
    Px at(int x, int y) const {
        const auto* p = reinterpret_cast<const unsigned char*>(&rgba[(size_t(y) * width + x) * 4]);
        return {p[0], p[1], p[2], p[3]};
    }
    // The same pixel addressed from the bottom-left, as GL points are.
    Px atGL(int x, int y) const { return at(x, height - 1 - y); }
};

// Reads the framebuffer bound now, rows bottom-up as GL keeps them (premultiplied as stored).
inline Image readBound(int x, int y, int w, int h) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.assign(size_t(w) * h * 4, '\0');
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    return img;
}

inline twig::Quad makeQuad(float x, float y, float w, float h, twig::Rgba8 c = {}, bool flipV = false) {
    // v = 0 at the top of a picture; render-target textures store their bottom row first.
    float vTop = flipV ? 1.f : 0.f, vBottom = flipV ? 0.f : 1.f;
    twig::Quad q;
    q.bl = {x, y, c.r, c.g, c.b, c.a, 0, vBottom};
    q.br = {x + w, y, c.r, c.g, c.b, c.a, 1, vBottom};
    q.tl = {x, y + h, c.r, c.g, c.b, c.a, 0, vTop};
    q.tr = {x + w, y + h, c.r, c.g, c.b, c.a, 1, vTop};
    return q;
}

// A texture of one straight-alpha colour.
inline twig::Texture* solidTexture(twig::Rgba8 c, int w = 4, int h = 4) {
    std::string px;
    for (int i = 0; i < w * h; ++i) px += {char(c.r), char(c.g), char(c.b), char(c.a)};
    return twig::Texture::createWithRGBA(reinterpret_cast<const unsigned char*>(px.data()), w, h);
}

// Collects the log lines written while it lives.
struct LogCapture {
    std::vector<std::pair<std::string, std::string>> lines;
    int id;
    LogCapture() {
        id = twig::addLogSink(
            [this](const std::string& tag, const std::string& line) { lines.emplace_back(tag, line); });
    }
    ~LogCapture() { twig::removeLogSink(id); }
    int count(const std::string& tag, const std::string& part = "") const {
        int n = 0;
        for (auto& [t, l] : lines)
            if (t == tag && l.find(part) != std::string::npos) ++n;
        return n;
    }
};

// A fresh directory under the system temp dir, removed again by the destructor.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            std::string("twig-render-") + std::to_string(::getpid()) + "-" + (info ? info->name() : "x");
        for (char& ch : name)
            if (ch == '/') ch = '_';
        path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
        return file(name);
    }
};

// Every test draws into a fresh headless view of kW x kH pixels with a projection of the same
// number of points, cleared to opaque black.
class RenderFixture : public ::testing::Test {
public:
    static constexpr int kW = 64, kH = 48;

protected:
    void SetUp() override {
        savedPaths_ = twig::Files::getInstance().getSearchPaths();
        view_ = twig::createHeadlessView("render-test", twig::Size(kW, kH));
        ASSERT_NE(view_, nullptr);
        view_->retain();
        view_->makeCurrent();
        renderer_.setDefaultFramebuffer(view_->getDefaultFramebuffer(), kW, kH);
        renderer_.setProjectionSize(twig::Size(kW, kH));
        renderer_.setClearColor({0, 0, 0, 1});
        renderer_.beginFrame();
    }

    void TearDown() override {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        renderer_.clear();
        twig::PictureCache::getInstance().dropAllTextures();
        twig::ProgramCache::getInstance().clear();
        twig::Ref::drainDeferred();
        twig::safeRelease(view_);
        twig::Ref::drainDeferred();
        twig::Files::getInstance().setSearchPaths(savedPaths_);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    Image screen() {
        Image img;
        EXPECT_TRUE(renderer_.readScreenPixels(img.rgba, img.width, img.height));
        return img;
    }

    void addQuad(twig::Texture* tex, const twig::Quad& q,
                 twig::BlendFunc blend = twig::BlendFunc::ALPHA_PREMULTIPLIED,
                 twig::Program* program = nullptr) {
        renderer_.addQuads(tex, program, blend, &q, 1);
    }

    twig::PlatformView* view_ = nullptr;
    twig::Renderer renderer_;
    std::vector<std::string> savedPaths_;
};

}  // namespace render_test
