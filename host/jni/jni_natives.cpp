// The natives HostActivity declares, exported under their JNI names for the host class of the
// build (PW_JNI_PREFIX is "Java_" and the mangled class name). Each hands over to native_entry,
// which moves the effect onto the game thread.
#include "host/jni/jni_natives.h"

#include <jni.h>

#include "app/native_entry.h"
#include "host/jni/jni_host.h"

extern "C" {

JNIEXPORT void JNICALL PW_NATIVE(saveShareCallback)(JNIEnv*, jobject) { native_entry::saveShareCallback(); }
JNIEXPORT void JNICALL PW_NATIVE(volumeOff)(JNIEnv*, jobject) { native_entry::volumeOff(); }
JNIEXPORT void JNICALL PW_NATIVE(volumeOn)(JNIEnv*, jobject) { native_entry::volumeOn(); }
JNIEXPORT void JNICALL PW_NATIVE(resetviewscale)(JNIEnv*, jobject, jfloat heightPx) {
    native_entry::resetviewscale(heightPx);
}
JNIEXPORT void JNICALL PW_NATIVE(resetviewscale1)(JNIEnv*, jobject) { native_entry::resetviewscale1(); }
JNIEXPORT void JNICALL PW_NATIVE(failedToLoadBanner)(JNIEnv*, jobject) { native_entry::failedToLoadBanner(); }
JNIEXPORT void JNICALL PW_NATIVE(rewardAdSuccessCallback)(JNIEnv*, jobject) {
    native_entry::rewardAdSuccessCallback();
}
JNIEXPORT void JNICALL PW_NATIVE(rewardAdFailedCallback)(JNIEnv*, jobject) {
    native_entry::rewardAdFailedCallback();
}
JNIEXPORT void JNICALL PW_NATIVE(whenCloseFullAd)(JNIEnv*, jobject) { native_entry::whenCloseFullAd(); }
JNIEXPORT jstring JNICALL PW_NATIVE(initScaleVal)(JNIEnv* env, jobject) {
    return pw_jni::newHostString(env, native_entry::initScaleVal());
}
JNIEXPORT jstring JNICALL PW_NATIVE(initStartApp)(JNIEnv* env, jobject) {
    return pw_jni::newHostString(env, native_entry::initStartApp());
}

}  // extern "C"
