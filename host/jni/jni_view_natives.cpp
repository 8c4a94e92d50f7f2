// The natives a phone's GL surface host calls, under the same host class as the bridge natives:
// the surface, the frame, touches, the back key and the lifecycle. They hand over to phone_host,
// which keeps the frame on the GL thread and queues the rest for it.
#include <jni.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/jni/jni_natives.h"
#include "host/jni/phone_host.h"

namespace {

std::string toStd(JNIEnv* env, jstring s) {
    if (!s) return {};
    const char* utf = env->GetStringUTFChars(s, nullptr);
    if (!utf) return {};
    std::string out = utf;
    env->ReleaseStringUTFChars(s, utf);
    return out;
}

// The fingers of one call. Arrays of different lengths give as many fingers as the shortest
// holds; a missing array gives none.
std::vector<phone_host::TouchPoint> fingers(JNIEnv* env, jintArray ids, jfloatArray xs, jfloatArray ys) {
    std::vector<phone_host::TouchPoint> out;
    if (!ids || !xs || !ys) return out;
    jsize n = std::min({env->GetArrayLength(ids), env->GetArrayLength(xs), env->GetArrayLength(ys)});
    auto count = static_cast<size_t>(n);
    std::vector<jint> id(count);
    std::vector<jfloat> x(count), y(count);
    env->GetIntArrayRegion(ids, 0, n, id.data());
    env->GetFloatArrayRegion(xs, 0, n, x.data());
    env->GetFloatArrayRegion(ys, 0, n, y.data());
    for (size_t i = 0; i < count; ++i) out.push_back({intptr_t(id[i]), x[i], y[i]});
    return out;
}

void touches(JNIEnv* env, phone_host::TouchPhase phase, jintArray ids, jfloatArray xs, jfloatArray ys) {
    phone_host::touches(phase, fingers(env, ids, xs, ys));
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL PW_NATIVE(nativeSetFolders)(JNIEnv* env, jobject, jstring resources,
                                                   jstring writable) {
    phone_host::setFolders(toStd(env, resources), toStd(env, writable));
}
JNIEXPORT void JNICALL PW_NATIVE(nativeSurfaceCreated)(JNIEnv*, jobject, jint w, jint h) {
    phone_host::surfaceCreated(w, h);
}
JNIEXPORT void JNICALL PW_NATIVE(nativeSurfaceChanged)(JNIEnv*, jobject, jint w, jint h) {
    phone_host::surfaceChanged(w, h);
}
JNIEXPORT void JNICALL PW_NATIVE(nativeDrawFrame)(JNIEnv*, jobject) { phone_host::drawFrame(); }
JNIEXPORT void JNICALL PW_NATIVE(nativeDestroy)(JNIEnv*, jobject) { phone_host::destroy(); }
JNIEXPORT void JNICALL PW_NATIVE(nativeTouchesBegin)(JNIEnv* env, jobject, jintArray ids, jfloatArray xs,
                                                     jfloatArray ys) {
    touches(env, phone_host::TouchPhase::Began, ids, xs, ys);
}
JNIEXPORT void JNICALL PW_NATIVE(nativeTouchesMove)(JNIEnv* env, jobject, jintArray ids, jfloatArray xs,
                                                    jfloatArray ys) {
    touches(env, phone_host::TouchPhase::Moved, ids, xs, ys);
}
JNIEXPORT void JNICALL PW_NATIVE(nativeTouchesEnd)(JNIEnv* env, jobject, jintArray ids, jfloatArray xs,
                                                   jfloatArray ys) {
    touches(env, phone_host::TouchPhase::Ended, ids, xs, ys);
}
JNIEXPORT void JNICALL PW_NATIVE(nativeTouchesCancel)(JNIEnv* env, jobject, jintArray ids, jfloatArray xs,
                                                      jfloatArray ys) {
    touches(env, phone_host::TouchPhase::Cancelled, ids, xs, ys);
}
JNIEXPORT void JNICALL PW_NATIVE(nativeKeyReleased)(JNIEnv*, jobject, jint keyCode) {
    phone_host::keyReleased(keyCode);
}
JNIEXPORT void JNICALL PW_NATIVE(nativeOnPause)(JNIEnv*, jobject) { phone_host::pause(); }
JNIEXPORT void JNICALL PW_NATIVE(nativeOnResume)(JNIEnv*, jobject) { phone_host::resume(); }

}  // extern "C"
