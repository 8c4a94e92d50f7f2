/*
 * Defines the shared globals with their start values; resetGlobalsForTests() repeats those values
 * by hand, so a changed default or a new global must be entered in both places.
 */
#include "app/base/globals.h"

bool isMusicOn = true;
bool isSoundOn = true;
float bg_sound_volume = 0.01f;
float effect_sound_volume = 0.5f;
int Which_Phase = 1;
bool isReviewRunning = false;
bool isShareRunning = false;
int Level_Seven_Count = 0;
bool Is_Level_Seven = false;
std::vector<std::string> More_App_Link;

void resetGlobalsForTests() {
    isMusicOn = isSoundOn = true;
    bg_sound_volume = 0.01f;
    effect_sound_volume = 0.5f;
    Which_Phase = 1;
    isReviewRunning = isShareRunning = false;
    Level_Seven_Count = 0;
    Is_Level_Seven = false;
    More_App_Link.clear();
}
