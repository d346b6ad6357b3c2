#pragma once
// The desktop input method's texts as the SDL pump last turned them into messages, in UTF-16: the
// composition in progress (SDL_TEXTEDITING) and the last committed result (SDL_TEXTINPUT during a
// composition). The input method calls (kv/imm/Imm.h) read them. Any thread.
#include <string>

namespace platform {
[[nodiscard]] std::u16string ImeCompositionText();
[[nodiscard]] std::u16string ImeResultText();
// True between the first non-empty editing text and the end of that composition.
[[nodiscard]] bool ImeComposing();
}  // namespace platform
