#pragma once
// The shot tests' weapons, shots, meshes, effect pools and generated installation.
#include <kv/fs/Module.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "game/tables/ItemTable.h"
#include "game/tables/tests/ItemTableText.h"
#include "models/ase/AseModel.h"
#include "models/prefab/PrefabMesh.h"
#include "render/effects/EffectPool.h"
#include "render/effects/EffectPools.h"
#include "render/effects/FractalSmokeEffect.h"
#include "render/effects/TraceEffect.h"
#include "soldier/chars/ShotManager.h"
#include "tools/kvcontent/SharedContentTree.h"
#include "tools/kvcontent/formats/AseWriter.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"

namespace shot_test {

inline constexpr int kSmokePoolSize = 60;
inline constexpr int kRibbonPoolSize = 60;

// Hand weapons (item kind 3) and seat weapons (kind 5) of every letter the shots tell apart, read
// into g_ItemTable; 1 when read.
inline int LoadShotItems() {
    formats::ItemTableText table;
    for (const char* szCode : {"DB01", "DJ01", "DK01", "DM01", "DM02", "DN01", "DN02", "DO01", "DO02", "DO03",
                               "DO04", "DA01", "DT01", "DI01"}) {
        table.rows[3].push_back(formats::MakeItemRow(szCode, szCode, szCode));
        formats::AddWeaponBlocks(table.rows[3].back(), 10, 2);
    }
    for (const char* szCode : {"FB01", "FC01", "FE01", "FF01", "FG01", "FH01", "FI01", "FJ01", "FK01", "FL01",
                               "FA01", "FM01"}) {
        table.rows[5].push_back(formats::MakeItemRow(szCode, szCode, szCode));
        formats::AddWeaponBlocks(table.rows[5].back(), 10, 2);
    }
    return tables_test::LoadItemTableText(table);
}

// The list index of a weapon code of g_ItemTable; -1 (and a failure) when it has none.
inline int WeaponIndexOf(const char* szCode) {
    const ItemData* pItem = g_ItemTable.FindItem(szCode);
    EXPECT_NE(pItem, nullptr) << szCode;
    return pItem != nullptr ? pItem->Index : -1;
}

// A shot of the weapon (its code's first letter gives the kind) by room slot 0, at pos, whose last
// step came from prevPos.
inline ShotEvent MakeShot(const char* szCode, const CVector3& vPos, const CVector3& vPrev) {
    ShotEvent shot;
    shot.kind = szCode[0] == 'F' ? 0 : 1;
    shot.weaponIndex = WeaponIndexOf(szCode);
    shot.shooterSlot = 0;
    shot.pos = vPos;
    shot.prevPos = vPrev;
    shot.velocity = vPos.Subtract(vPrev).Scale(100.0f);
    return shot;
}

// A mesh built from the export, with buffers on the renderer; a failure when it does not build.
inline std::unique_ptr<CPrefabMesh> BuildMesh(const formats::AseSceneDesc& scene, CRenderer* pRenderer) {
    auto pMesh = std::make_unique<CPrefabMesh>();
    const std::string text = formats::WriteAse(scene);
    FILE* pFile = std::tmpfile();
    if (pFile == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return pMesh;
    }
    std::fwrite(text.data(), 1, text.size(), pFile);
    std::rewind(pFile);
    CAseModel model;
    EXPECT_EQ(model.LoadStream(pFile, "shot.ase"), 1);
    std::fclose(pFile);
    EXPECT_EQ(pMesh->BuildFromAse(&model, pRenderer, nullptr), 1);
    model.Free();
    return pMesh;
}

// The two trail pools at their game sizes, every effect idle.
inline void FillTrailPools() {
    g_FractalSmokeEffects.Fill(&EffectOpsOf<CFractalSmokeEffect>(), kSmokePoolSize, nullptr, nullptr);
    g_TraceEffects.Fill(&EffectOpsOf<CTraceEffect>(), kRibbonPoolSize, nullptr, nullptr);
}
inline void ReleaseTrailPools() {
    g_FractalSmokeEffects.Release();
    g_TraceEffects.Release();
}

// The generated installation, written once for the test program, made the data folders' root.
// True when it is ready.
inline bool OpenGeneratedTree(std::string& strError) {
    static platform::testing::TempInstallTree tree;
    static std::string strWriteError;
    static const bool bWritten = kvcontent::PlaceContentTree(tree.WindowsRoot(), strWriteError);
    strError = strWriteError;
    (void)g_DataManager.finalize();
    platform::fs::SetModuleFileNameForTests((tree.WindowsRoot() + "\\System\\Korvane.exe").c_str());
    return bWritten && SetupDataFolders() == 1;
}

}  // namespace shot_test
