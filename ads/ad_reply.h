// Reading the ad-configuration server's reply: one JSON object whose member names are matched
// without regard to letter case, the first match winning. Pure: no store, no log.
#pragma once
#include <optional>
#include <string>
#include <vector>

struct AdReply {
    // "ads"/"adTimer" by the C conversion (leading digits with an optional sign, none gives 0);
    // -1 when the member is missing.
    int adTimer = -1;
    // The "ad_name" of every entry, in array order; no value when the array is missing.
    std::optional<std::vector<std::string>> intertialAdSequence;
    std::optional<std::vector<std::string>> bannerAdSequence;
    std::optional<std::vector<std::string>> rewardedAdSequence;
};

// Reads a reply body (a zero-terminated text: what follows a NUL is not read). False, with the
// reason in `why`, when the body is not a JSON object, has no "ads" object, or holds something
// other than text where a name or the timer goes: such a reply is not taken at all.
bool readAdReply(const char* body, AdReply& out, std::string& why);

// The C rule for "adTimer": optional white space and sign, then decimal digits; out-of-range
// values are held at the ends of int.
int adTimerValue(const char* text);
