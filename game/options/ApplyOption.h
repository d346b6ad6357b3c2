#pragma once
// Pushes g_Option into the engine. Main thread only.

// 1. WorldDetail 0, 1, 2 gives LodFactor 4.0, 1.0, 0.5 (0 also sets the soldier detail switch 0).
// 2. TextureDetail 0, 1, 2 gives TextureMipSkip 2, 1, 0; with a device, every texture stage below
//    the device's number of simultaneous textures gets it as its maximum mip level.
// 3. The camera (when there is one) takes UseInvertMouse, MouseSmoothing and KeyboardSmoothing,
//    the latter first limited to 0.8 in the record; KeyboardResponse = (1 - it) x 1.9 + 0.1.
// 4. Once every screen exists (g_bUICreated) and the player picked another language
//    (LanguageChanged), switches to SelectLanguage (0 Korean, 1 English, 2 Japanese): the keyboard
//    layout of the process (never the desktop's), the interface fonts, the input code page, the
//    text table (run with the installation root as the current folder) and the screens' texts
//    and textures; then clears LanguageChanged.
// Always 1.
int ApplyOption();
