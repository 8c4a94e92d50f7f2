// The music and sound switches: the flag, its stored key and the volume always move together.
// The screens switch here; the application object restores both at launch.
#pragma once

namespace sound_switches {

// Music volume bg_sound_volume when on, 0 when off.
void setMusicStatus(bool on);
// Effects volume effect_sound_volume when on, 0.001 when off (never quite silent).
void setSoundStatus(bool on);

}  // namespace sound_switches
