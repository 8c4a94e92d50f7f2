// A small hand-written skeleton and atlas shared by the skeleton tests, and helpers to put them
// (or broken variants) on disk where the runtime finds them.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/render/texture.h"
#include "engine/skeleton/atlas.h"
#include "engine/skeleton/skeleton_animation.h"
#include "tests/unit/render_fixture.h"

namespace skeleton_test {

// One 64 x 32 page: "red" and "blue" are plain 16 x 16 squares; "trimmed" is an 8 x 12 cut of a
// 16 x 16 picture; "turned" is an upright 8 x 16 picture stored a quarter turn counter-clockwise
// (16 x 8 in the page: its left half holds the picture's top).
inline const char* kAtlas = R"(
fixture.png
size: 64,32
format: RGBA8888
filter: Linear,Nearest
repeat: none
red
  rotate: false
  xy: 0, 0
  size: 16, 16
  orig: 16, 16
  offset: 0, 0
  index: -1
blue
  rotate: false
  xy: 16, 0
  size: 16, 16
  orig: 16, 16
  offset: 0, 0
  index: -1
trimmed
  rotate: false
  xy: 32, 0
  size: 8, 12
  orig: 16, 16
  offset: 4, 1
  index: 3
turned
  rotate: true
  xy: 40, 0
  size: 8, 16
  orig: 8, 16
  offset: 0, 0
  index: -1
)";

// Bones: hip stands at (10, 20) turned 90 degrees; arm sits 30 along the hip's x axis and turns
// back by -90 with scaleX 2, so in the world it is upright again, twice as wide, at (10, 50).
inline const char* kSkeleton = R"({
"skeleton": {"hash": "fixture", "spine": "3.8.99", "width": 100, "height": 200},
"bones": [
  {"name": "root"},
  {"name": "hip", "parent": "root", "x": 10, "y": 20, "rotation": 90, "length": 30},
  {"name": "arm", "parent": "hip", "x": 30, "rotation": -90, "scaleX": 2},
  {"name": "free", "parent": "root", "x": -40, "y": 5, "scaleY": 0.5}
],
"slots": [
  {"name": "back", "bone": "root", "attachment": "red"},
  {"name": "front", "bone": "arm", "attachment": "blue", "color": "ffffff80"},
  {"name": "lid", "bone": "hip", "attachment": "red", "color": "ff000000"},
  {"name": "spare", "bone": "free"}
],
"skins": [{"name": "default", "attachments": {
  "back": {"red": {"width": 16, "height": 16}},
  "front": {"blue": {"x": 4, "y": -2, "rotation": 90, "width": 16, "height": 16}},
  "lid": {"red": {"width": 16, "height": 16}},
  "spare": {"trim": {"path": "trimmed", "width": 32, "height": 32},
            "turn": {"path": "turned", "width": 8, "height": 16},
            "box": {"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0, 1, 0, 0, 1]}}
}}],
"animations": {
  "walk": {
    "bones": {
      "hip": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}],
              "translate": [{"time": 0.5, "x": 0, "y": 0, "curve": "stepped"}, {"time": 1.5, "x": 10, "y": -4}]},
      "free": {"scale": [{"time": 0, "x": 1, "y": 1}, {"time": 2, "x": 3, "y": 0.5}]}
    },
    "slots": {"lid": {"color": [{"time": 0, "color": "ff000000"}, {"time": 1, "color": "00ff00ff"}]}}
  },
  "spin": {
    "bones": {"hip": {"rotate": [{"time": 0, "angle": 170}, {"time": 1, "angle": -170}]}}
  },
  "ease38": {
    "bones": {"hip": {"rotate": [{"time": 0, "angle": 0, "curve": 0.25, "c2": 0.1, "c3": 0.6, "c4": 0.9},
                                 {"time": 1, "angle": 100}]}}
  },
  "ease37": {
    "bones": {"hip": {"rotate": [{"time": 0, "angle": 0, "curve": [0.25, 0.1, 0.6, 0.9]},
                                 {"time": 1, "angle": 100}]}}
  },
  "swap": {
    "slots": {"spare": {"attachment": [{"time": 0.2, "name": "trim"}, {"time": 0.6, "name": "turn"},
                                        {"time": 0.8, "name": null}]}}
  }
}
})";

// The same bezier in the 4.x spelling: absolute (time, value) control points per channel.
inline const char* kSkeleton4 = R"({
"skeleton": {"spine": "4.1.20"},
"bones": [{"name": "root"}, {"name": "hip", "parent": "root", "x": 10, "y": 20, "rotation": 90}],
"slots": [{"name": "back", "bone": "root", "attachment": "red"}],
"skins": [{"name": "default", "attachments": {"back": {"red": {"width": 16, "height": 16}}}}],
"animations": {
  "ease4": {"bones": {"hip": {
    "rotate": [{"value": 0, "curve": [0.25, 10, 0.6, 90]}, {"time": 1, "value": 100}],
    "translate": [{"x": 0, "y": 0, "curve": [0.25, 0, 0.6, 0, 0.25, 1, 0.6, 9]}, {"time": 1, "x": 0, "y": 10}],
    "scalex": [{"value": 1}, {"time": 2, "value": 2}]
  }},
  "slots": {"back": {"alpha": [{"value": 1}, {"time": 1, "value": 0}],
                     "rgb": [{"color": "ffffff", "curve": "stepped"}, {"time": 1, "color": "000000"}]}}}
}
})";

// The picture behind kAtlas: red and blue squares, the trimmed cut in green, the turned region's
// picture top (page columns 40..47) yellow and its bottom (48..55) magenta.
inline std::string fixturePixels(int& w, int& h) {
    w = 64;
    h = 32;
    std::string px(size_t(w * h * 4), '\0');
    auto put = [&](int x0, int y0, int x1, int y1, twig::Rgba8 c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                char* p = &px[size_t((y * w + x) * 4)];
                p[0] = char(c.r), p[1] = char(c.g), p[2] = char(c.b), p[3] = char(c.a);
            }
    };
    put(0, 0, 16, 16, {255, 0, 0, 255});
    put(16, 0, 32, 16, {0, 0, 255, 255});
    put(32, 0, 40, 12, {0, 255, 0, 255});
    put(40, 0, 48, 8, {255, 255, 0, 255});
    put(48, 0, 56, 8, {255, 0, 255, 255});
    return px;
}

// Writes the fixture files into a fresh directory and puts it first on the search path.
struct FixtureFiles {
    render_test::TempDir dir;
    std::vector<std::string> savedPaths;
    FixtureFiles() {
        savedPaths = twig::Files::getInstance().getSearchPaths();
        dir.write("fixture.atlas", kAtlas);
        dir.write("fixture.json", kSkeleton);
        dir.write("fixture4.json", kSkeleton4);
        int w, h;
        std::string px = fixturePixels(w, h);
        twig::writePNG(dir.file("fixture.png"), reinterpret_cast<const unsigned char*>(px.data()), w, h);
        auto paths = savedPaths;
        paths.insert(paths.begin(), dir.path.string());
        twig::Files::getInstance().setSearchPaths(paths);
    }
    ~FixtureFiles() { twig::Files::getInstance().setSearchPaths(savedPaths); }
};

// y on a cubic bezier from (0, y0) to (1, y1) where its x is t, found by dense sampling: a
// different road from the runtime's halving.
inline float sampledBezier(float t, float cx1, float cy1, float cx2, float cy2, float y0, float y1) {
    auto b = [](double s, double p0, double p1, double p2, double p3) {
        double u = 1 - s;
        return u * u * u * p0 + 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s * p3;
    };
    double best = 0, bestErr = 1e9;
    for (int i = 0; i <= 200000; ++i) {
        double s = i / 200000.0;
        double err = std::fabs(b(s, 0, cx1, cx2, 1) - t);
        if (err < bestErr) bestErr = err, best = s;
    }
    return float(b(best, y0, cy1, cy2, y1));
}

}  // namespace skeleton_test
