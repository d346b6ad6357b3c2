#pragma once
// The demo content's mesh exports as kvcontent writes them, and an export read back from memory
// through the reader's stream entry, for the tests that run a mesh build over every demo export.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "models/ase/AseModel.h"
#include "tools/kvcontent/formats/AseWriter.h"
#include "tools/kvcontent/formats/DemoAirWaterUnits.h"
#include "tools/kvcontent/formats/PartMeshWriter.h"
#include "tools/kvcontent/formats/StaticMeshWriter.h"

namespace ase_test {

// The sky, the box, a mine, a shell, a shot, the car and its rotor, the plane, the helicopter and
// the boat, each by a name for the failure messages.
inline std::vector<std::pair<std::string, formats::AseSceneDesc>> DemoMeshExports() {
    return {
        {"sky", formats::MakeDemoSkyAse()},
        {"box", formats::MakeDemoBoxAse()},
        {"mine", formats::MakeExplosiveAse("Land_Mine", 2, 2, 1, "mine.bmp")},
        {"shell", formats::MakeShellAse(3, "shell.bmp")},
        {"shot", formats::MakeShotMeshAse("miss_01", 0.5f, 4, "shot.bmp")},
        {"car", formats::MakeDemoCarInfoAse()},
        {"rotor", formats::MakeDemoRotorAse()},
        {"plane", formats::MakeDemoPlaneInfoAse()},
        {"helicopter", formats::MakeDemoHeliInfoAse()},
        {"boat", formats::MakeDemoBoatInfoAse()},
    };
}

// The export written as text and read into model from memory; the reader's result (1 when it
// parsed), 0 when the text could not be opened as a stream.
inline int ParseExport(const formats::AseSceneDesc& scene, CAseModel& model) {
    std::string text = formats::WriteAse(scene);
    FILE* pFile = fmemopen(text.data(), text.size(), "r");
    if (pFile == nullptr) {
        ADD_FAILURE() << "the export's text cannot be opened as a stream";
        return 0;
    }
    const int nParsed = model.LoadStream(pFile, "demo.ase");
    std::fclose(pFile);
    return nParsed;
}

}  // namespace ase_test
