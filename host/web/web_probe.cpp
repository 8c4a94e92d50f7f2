// What the browser tests see of the game, as a child sees the screen: where a picture is shown
// (by its file), in the page's CSS pixels, and the store's values read back through the game.
// Nothing here changes the game.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/platform_view.h"
#include "engine/scene/engine.h"
#include "engine/scene/label.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/store/user_default.h"
#include "levels/level_base.h"

using twig::Engine;
using twig::Node;
using twig::Size;
using twig::Sprite;
using twig::Vec2;

namespace {

// clang-format off
EM_JS(void, pw_probe_canvas_place, (float* out), {
    const r = document.getElementById("screen").getBoundingClientRect();
    HEAPF32[(out >> 2) + 0] = r.left;
    HEAPF32[(out >> 2) + 1] = r.top;
    HEAPF32[(out >> 2) + 2] = r.width;
    HEAPF32[(out >> 2) + 3] = r.height;
});
// clang-format on

bool shown(const Node* n) {
    if (!n->isRunning() || !n->isVisibleInTree()) return false;
    Size s = n->getContentSize();
    Vec2 p = n->localToWorld(Vec2(s.width / 2, s.height / 2));
    Size vis = Engine::getInstance().getVisibleSize();
    return p.x >= 0 && p.y >= 0 && p.x <= vis.width && p.y <= vis.height;
}

void collect(Node* n, const char* file, std::string& out, const float place[4]) {
    if (auto* s = dynamic_cast<Sprite*>(n); s && s->getFileName() == file && shown(s)) {
        twig::PlatformView* view = Engine::getInstance().getView();
        Size cs = s->getContentSize();
        Vec2 a = view->glToView(s->localToWorld(Vec2(0, 0)));
        Vec2 b = view->glToView(s->localToWorld(Vec2(cs.width, cs.height)));
        Vec2 c = view->glToView(s->localToWorld(Vec2(cs.width / 2, cs.height / 2)));
        Size frame = view->getFrameSize();
        auto cssX = [&](float x) { return place[0] + x * place[2] / frame.width; };
        auto cssY = [&](float y) { return place[1] + y * place[3] / frame.height; };
        char buf[200];
        std::snprintf(buf, sizeof buf, "%s{\"x\":%.1f,\"y\":%.1f,\"w\":%.1f,\"h\":%.1f}",
                      out.empty() ? "" : ",", cssX(c.x), cssY(c.y), std::abs(cssX(b.x) - cssX(a.x)),
                      std::abs(cssY(b.y) - cssY(a.y)));
        out += buf;
    }
    for (Node* child : n->getChildren()) collect(child, file, out, place);
}

void collectTexts(Node* n, std::string& out) {
    if (auto* l = dynamic_cast<twig::Label*>(n); l && shown(l)) {
        std::string quoted = "\"";
        for (char c : l->getString()) {
            if (c == '"' || c == '\\') quoted += '\\';
            if (static_cast<unsigned char>(c) >= 0x20) quoted += c;
        }
        out += (out.empty() ? "" : ",") + quoted + "\"";
    }
    for (Node* child : n->getChildren()) collectTexts(child, out);
}

char* copy(const std::string& s) {
    char* p = static_cast<char*>(std::malloc(s.size() + 1));
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

}  // namespace

// The shown sprites of a picture file: a JSON list of centres and sizes; the caller frees it.
extern "C" EMSCRIPTEN_KEEPALIVE char* pw_probe_find(const char* file) {
    std::string out;
    float place[4] = {0, 0, 1, 1};
    pw_probe_canvas_place(place);
    if (twig::Scene* s = Engine::getInstance().getRunningScene(); s && Engine::getInstance().getView())
        collect(s, file, out, place);
    return copy("[" + out + "]");
}

// The texts on the screen (as a grown-up reads them): a JSON list the caller frees.
extern "C" EMSCRIPTEN_KEEPALIVE char* pw_probe_texts() {
    std::string out;
    if (twig::Scene* s = Engine::getInstance().getRunningScene()) collectTexts(s, out);
    return copy("[" + out + "]");
}

// Whether the running level takes touches now (its touch gate is open): 1 or 0; -1 with no level.
extern "C" EMSCRIPTEN_KEEPALIVE int pw_probe_level_touchable() {
    twig::Scene* s = Engine::getInstance().getRunningScene();
    if (!s) return -1;
    for (Node* child : s->getChildren())
        if (auto* level = dynamic_cast<Level_Base*>(child); level && level->Touch_Listener)
            return level->Touch_Listener->isEnabled() ? 1 : 0;
    return -1;
}

extern "C" EMSCRIPTEN_KEEPALIVE int pw_probe_store_bool(const char* key) {
    return twig::UserDefault::getInstance().getBoolForKey(key) ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE double pw_probe_frames() {
    return double(Engine::getInstance().getTotalFrames());
}

extern "C" EMSCRIPTEN_KEEPALIVE char* pw_probe_scene() {
    twig::Scene* s = Engine::getInstance().getRunningScene();
    return copy(s ? s->getName() : "");
}

extern std::vector<double> g_frameWork, g_frameGaps;
extern size_t g_framesFromCopy;

// Frame times since the last reset (reset != 0 starts again): a JSON object the caller frees.
extern "C" EMSCRIPTEN_KEEPALIVE char* pw_probe_frame_times(int reset) {
    if (reset) {
        g_frameWork.clear();
        g_frameGaps.clear();
        g_framesFromCopy = 0;
        return nullptr;
    }
    auto quantile = [](std::vector<double> v, double q) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[size_t(q * double(v.size() - 1))];
    };
    double seconds = 0;
    for (double g : g_frameGaps) seconds += g / 1000;
    char buf[300];
    std::snprintf(buf, sizeof buf,
                  "{\"frames\":%zu,\"seconds\":%.3f,\"median\":%.3f,\"p95\":%.3f,\"intervalMedian\":%.3f,"
                  "\"fromCopy\":%zu}",
                  g_frameWork.size(), seconds, quantile(g_frameWork, 0.5), quantile(g_frameWork, 0.95),
                  quantile(g_frameGaps, 0.5), g_framesFromCopy);
    return copy(buf);
}
