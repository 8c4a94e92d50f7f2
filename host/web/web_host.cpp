/*
 * Carries out the game's named host calls by passing them to the page's script. A call is
 * recognised by its method name and its Java-style signature together, so a known name with
 * another signature counts as unknown. Unknown calls are reported as such to the caller, not
 * swallowed. The page's cards return at once, and the end of a share comes back later through an
 * exported function.
 */
#include "host/web/web_host.h"

#include <emscripten/emscripten.h>

#include <cstring>

#include "app/native_entry.h"
#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/scene/engine.h"

namespace {

// A null name or signature matches nothing, so such a call ends up as unknown instead of reaching
// strcmp.
bool is(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

// The page's cards and notes (page.js); each answers later through the exports below.
// clang-format off
EM_JS(void, pw_page_share, (const char* path, int endsShare), {
    const p = UTF8ToString(path);
    let bytes = null;
    try { bytes = FS.readFile(p); } catch (e) {}
    Module.pebblewickPage.share(bytes, !!endsShare);
});
EM_JS(void, pw_page_ask_leave, (), { Module.pebblewickPage.askLeave(); });
EM_JS(void, pw_page_loading, (), { Module.pebblewickPage.loading(); });
EM_JS(void, pw_page_note, (const char* text), { Module.pebblewickPage.note(UTF8ToString(text)); });
EM_JS(int, pw_page_online, (), { return navigator.onLine ? 1 : 0; });
EM_JS(int, pw_page_open, (const char* url), { return Module.pebblewickPage.open(UTF8ToString(url)) ? 1 : 0; });
// clang-format on

}  // namespace

// The share card was closed.
extern "C" EMSCRIPTEN_KEEPALIVE void pw_web_share_ended() { native_entry::saveShareCallback(); }

bool WebHost::callStaticVoid(const char* method, const char* signature, const char* arg) {
    const bool takesText = is(signature, "(Ljava/lang/String;)V");
    if (takesText && (is(method, "sharePhoto") || is(method, "ShareDirectPhoto"))) {
        // The picture is read before this returns, so the page holds its own bytes. A file that
        // cannot be read, as with a null path turned into "", reaches the page as null.
        pw_page_share(arg ? arg : "", 1);
    } else if (takesText && is(method, "SaveDirectPhoto")) {
        pw_page_share(arg ? arg : "", 0);
    } else if (is(signature, "()V") && is(method, "showExitPop")) {
        pw_page_ask_leave();
    } else if (is(signature, "()V") && is(method, "showLoadingBar")) {
        pw_page_loading();
    } else if (is(signature, "()V") && is(method, "showNetworkErrorMessage")) {
        twig::log("web", "No network connection");
        pw_page_note("No network connection. Please try again later.");
    } else if (is(signature, "()V") && is(method, "showSaveErrorMessage")) {
        pw_page_note("Your progress cannot be saved in this browser.");
    } else {
        return false;
    }
    return true;
}

std::optional<bool> WebHost::callStaticBool(const char* method, const char* signature) {
    if (is(method, "isConnected") && is(signature, "()Z")) return pw_page_online() != 0;
    // No value means the method is not answered here, which differs from false, the answer when
    // the browser is offline.
    return std::nullopt;
}

// Searching backwards from position 0 can match only at the very start, so a scheme further along
// in the text does not count. The comparison is case-sensitive: a link beginning with "HTTPS:" is
// refused.
bool WebHost::openURL(const std::string& url) {
    // Only web links leave the page: a javascript: or data: link would run in it.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0 && url.rfind("mailto:", 0) != 0) {
        twig::log("web", "Not opening \"%s\"", url.c_str());
        return false;
    }
    bool ok = pw_page_open(url.c_str()) != 0;
    twig::log("web", "Opening %s", url.c_str());
    return ok;
}
