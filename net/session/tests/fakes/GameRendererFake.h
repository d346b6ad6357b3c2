#pragma once
// The application object the network code draws one frame with (GetGameRenderer): a renderer on
// the recording device whose every drawn frame goes into session_fakes::Calls() as "RunFrame"
// and then runs room_fakes::Get().onRunFrame. It is made on first use and lives to the end of the
// program; the handlers' tests read its debug lines. Kept in a file of its own so that a test
// program with its own GetGameRenderer links that one instead.
class CRenderer;

namespace room_fakes {

CRenderer& Renderer();
// While set, GetGameRenderer answers this renderer instead (a test that draws sprites on a real
// device); null, the default, answers Renderer().
CRenderer*& RendererOverride();

}  // namespace room_fakes
