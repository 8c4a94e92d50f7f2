// State shared between screens: plain globals, used on the game thread only.
#pragma once
#include <string>
#include <vector>

// Sound switches and their volumes.
extern bool isMusicOn;
extern bool isSoundOn;
extern float bg_sound_volume;      // music volume whenever music is on: one hundredth
extern float effect_sound_volume;  // effects volume whenever sound is on

// The level to start, or last started (1 to 12).
extern int Which_Phase;
// True while the rate popup is up and for 0.3 s after it closes: screens behind ignore input.
extern bool isReviewRunning;
// True from the start of a level's picture capture until the host reports the share ended.
extern bool isShareRunning;
// Level 7: finished stages, and whether its hint was already shown.
extern int Level_Seven_Count;
extern bool Is_Level_Seven;
// The store links behind the main menu's more-apps icon, filled once by the splash screen.
extern std::vector<std::string> More_App_Link;

// Puts every global back to its value at process start (tests boot the game many times).
void resetGlobalsForTests();
