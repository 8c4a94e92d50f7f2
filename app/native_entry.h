// The native methods of the host activity, as plain C++. The host calls them from its own thread;
// each hands its effect to the game thread, where it runs at the start of the next frame.
// host/jni exports them under their JNI names; the desktop host calls them directly.
#pragma once

namespace native_entry {

// The share flow ended: isShareRunning = false.
void saveShareCallback();
// Sound off / back on (only when the music switch is on) around the host's full-screen ads.
void volumeOff();
void volumeOn();
// A host banner of this height in device pixels: view scale ratio 1 - height / screen height.
void resetviewscale(float bannerHeightPx);
// The host banner is gone: back to full height when the stored ratio is not already 1.
void resetviewscale1();
// Ad outcomes from the host's networks, for the ad layer.
void failedToLoadBanner();
void rewardAdSuccessCallback();
void rewardAdFailedCallback();
void whenCloseFullAd();
// Build settings the host needs at once (answered on the calling thread; constants).
const char* initScaleVal();  // AppLovin SDK key
const char* initStartApp();  // StartApp application id

}  // namespace native_entry
