/*
 * Turns the server's JSON text into an AdReply, or refuses it with a reason. readAdReply finds the
 * "ads" object, reads the timer through adTimerValue and the three lists through readSequence.
 * Results are built in local objects and moved out at the end, so a refused reply leaves the
 * caller's AdReply untouched.
 */
#include "ads/ad_reply.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

using Value = rapidjson::Value;

// The length is compared first, which keeps the loop inside both texts. Only A to Z are folded,
// whatever the locale, so "ADTIMER" matches "adTimer".
bool sameName(const Value& name, const char* want) {
    size_t n = std::strlen(want);
    if (name.GetStringLength() != n) return false;
    const char* s = name.GetString();
    for (size_t i = 0; i < n; ++i) {
        unsigned char a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(want[i]);
        if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// The first member of `object` whose name matches regardless of case, or nullptr.
const Value* member(const Value& object, const char* name) {
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it)
        if (sameName(it->name, name)) return &it->value;
    return nullptr;
}

bool readSequence(const Value& ads, const char* name, std::optional<std::vector<std::string>>& out,
                  std::string& why) {
    const Value* list = member(ads, name);
    // A missing array is no error and leaves `out` without a value, unlike an empty array, which
    // gives an empty list.
    if (!list) return true;
    if (!list->IsArray()) {
        why = std::string("\"") + name + "\" is not an array";
        return false;
    }
    std::vector<std::string> names;
    for (const Value& entry : list->GetArray()) {
        if (!entry.IsObject()) {
            why = std::string("an entry of \"") + name + "\" is not an object";
            return false;
        }
        const Value* adName = member(entry, "ad_name");
        if (!adName) {
            // The entry keeps its place in the list under a filler text instead of being skipped.
            names.emplace_back("ad_name Not Set");
        } else if (!adName->IsString()) {
            why = std::string("an \"ad_name\" of \"") + name + "\" is not text";
            return false;
        } else {
            names.emplace_back(adName->GetString(), adName->GetStringLength());
        }
    }
    out = std::move(names);
    return true;
}

}  // namespace

int adTimerValue(const char* text) {
    errno = 0;
    // "45s" gives 45 and "abc" gives 0. strtol itself stops at the ends of long; the tests below
    // matter where long is wider than int, so "3000000000" gives INT_MAX either way.
    long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

bool readAdReply(const char* body, AdReply& out, std::string& why) {
    rapidjson::Document doc;
    // Iterative parsing: a deeply nested body cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(body);
    if (doc.HasParseError()) {
        why = std::string("not JSON (") + rapidjson::GetParseError_En(doc.GetParseError()) + ")";
        return false;
    }
    if (!doc.IsObject()) {
        why = "not a JSON object";
        return false;
    }
    const Value* ads = member(doc, "ads");
    if (!ads || !ads->IsObject()) {
        why = "no \"ads\" object";
        return false;
    }
    AdReply reply;
    if (const Value* timer = member(*ads, "adTimer")) {
        // The timer must be quoted: "35" is read, while a bare 35 refuses the whole reply.
        if (!timer->IsString()) {
            why = "\"adTimer\" is not text";
            return false;
        }
        reply.adTimer = adTimerValue(timer->GetString());
    }
    if (!readSequence(*ads, "intertialAdSequence", reply.intertialAdSequence, why) ||
        !readSequence(*ads, "bannerAdSequence", reply.bannerAdSequence, why) ||
        !readSequence(*ads, "rewardedAdSequence", reply.rewardedAdSequence, why))
        return false;
    out = std::move(reply);
    return true;
}
