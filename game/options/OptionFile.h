#pragma once
// The options file "\Korvane.ini" in the System folder. Section [Option] holds the record's
// stored values, [General] "Point" the hardware score. Keys, defaults and ranges:
//   GraphicPreset 1 (0..3), TextureDetail 2, WorldDetail 1, PhysicDetail 1, EffectDetail 2,
//   ShadowDetail 1 (each 0..2), DynamicLight 0, EnableLightmap 1, EnableGore 1, EnableShader 0,
//   AutoSetUp 1, EnableDecoLayer 0 (each 0..1), SoundVolume .5, MusicVolume .5 (0..1),
//   UseVoice 0, UseInvertMouse 0 (0..1), MouseSmoothing .06, KeyboardSmoothing .5,
//   MouseSensitive .7 (0..1), UseVehicleInvertMouse 0 (0..1), VehicleMouseSensitive (always .7),
//   SelectLanguage (never read: the start-up's choice stays, within 0..1).
// Main thread only (they change the thread's current folder while they run).

// Fills g_Option and HardwarePoint: makes the System folder current, reads every key (a value is
// cut at 31 characters, text that is no number reads 0, a missing file or key gives the default),
// clamps it into its range, then makes the installation root current again. Machines with less
// than 526494720 bytes of memory get EnableLightmap 0. The post-processing switches are cleared.
// Always 1.
int LoadOption();

// Writes g_Option and HardwarePoint to the same file: integers as "%d", floats as "%f" (always
// with a decimal point, whatever the locale). EnableShader is removed from the file rather than
// written, so the next start reads its default. 1 when every key was written; 0 when a write
// failed, with that write's error as the thread's last error (GetLastError). A file that cannot be
// written keeps its old contents.
[[nodiscard]] int SaveOption();

namespace options_detail {
// The conversions LoadOption applies to a value's text: leading blanks, a sign and decimal digits
// up to the first other character (none: 0; beyond the int range: the nearer end of it), and a
// decimal number in the C locale's notation (no number, or NaN: 0).
[[nodiscard]] int ParseOptionInt(const char* szText);
[[nodiscard]] float ParseOptionFloat(const char* szText);
}  // namespace options_detail
