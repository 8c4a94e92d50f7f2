/*
 * Keeps one current plug-in per network behind a pointer that falls back to an empty plug-in
 * instead of null, so callers use the reference without testing it.
 */
#include "ads/ad_plugins.h"

namespace {
AdmobPlugin g_noAdmob;
UnityAdsPlugin g_noUnity;
AdmobPlugin* g_admob = &g_noAdmob;
UnityAdsPlugin* g_unity = &g_noUnity;
}  // namespace

AdmobPlugin& admobPlugin() { return *g_admob; }
void setAdmobPlugin(AdmobPlugin* plugin) { g_admob = plugin ? plugin : &g_noAdmob; }
UnityAdsPlugin& unityAdsPlugin() { return *g_unity; }
void setUnityAdsPlugin(UnityAdsPlugin* plugin) { g_unity = plugin ? plugin : &g_noUnity; }

AdAudience adAudience() {
    AdAudience a;
    a.childDirected = PW_ADS_CHILD_DIRECTED != 0;
    a.underAgeOfConsent = PW_ADS_UNDER_AGE != 0;
    return a;
}
