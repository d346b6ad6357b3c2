#include "physics/world/PhysicWorld.h"

#include <kv/crt/Stdio.h>
#include <kv/win32/MessageBox.h>

#include <cstdio>

#include "engine/file/DataFolders.h"
#include "physics/world/AirfoilRows.h"

namespace {

constexpr int kDataFolderIndex = 7;  // g_szDataDir in the folder table

}  // namespace

bool CPhysicWorld::ReadAirfoilTable() {
    SetCurrentDataFolder(kDataFolderIndex);
    m_airfoil.clear();
    FILE* pFile = kv_fopen(kAirfoilFileName, "r");
    if (pFile == nullptr) {
        char szText[128];
        std::snprintf(szText, sizeof szText, "Can't read %s file", kAirfoilFileName);
        MessageBoxA(nullptr, szText, "Error!", MB_OK);
        return false;
    }
    ReadAirfoilRows(pFile, kAirfoilFileName, m_airfoil);
    std::fclose(pFile);
    return !m_airfoil.empty();
}

bool CPhysicWorld::LookupAirfoil(float fAngle, CVector3& out) const {
    return LookupAirfoilRow(m_airfoil, fAngle, out);
}

CPhysicWorld* g_pPhysicWorld = nullptr;
