#include "game/loading/tests/EngineDataFakes.h"

#include "game/loading/EngineData.h"
#include "game/loading/EngineDataServices.h"
#include "game/system/SystemReport.h"

std::vector<std::string>& engine_data_fake::Calls() {
    static std::vector<std::string> calls;  // test-only recorder, main thread
    return calls;
}

// The real report measures the processor clock for a second; the tests only see that it was asked.
void SendSystemReport() {
    engine_data_fake::Calls().push_back("SendSystemReport");
}

int CreateGameManagers() {
    // The managers need the meshes: record whether they exist when the managers are made.
    engine_data_fake::Calls().push_back(g_pThirdPersonMesh[1] && g_pFirstPersonMesh[1]
                                            ? "CreateGameManagers"
                                            : "CreateGameManagers without meshes");
    return 1;
}

void InitBlobShadows() {
    engine_data_fake::Calls().push_back("InitBlobShadows");
}

void InitEffects() {
    engine_data_fake::Calls().push_back("InitEffects");
}

std::int16_t PostProcess::CreateTargets() {
    engine_data_fake::Calls().push_back("PostProcess::CreateTargets");
    return 1;
}
