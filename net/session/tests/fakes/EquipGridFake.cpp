// The equipment grid and the spawn map as recording windows: each call goes into
// session_fakes::Calls() as "FreePreview EquipGrid", "SetState EquipGrid <state>",
// "SetBranch EquipGrid <set>", "SelectSlot EquipGrid <slot>", "RebuildPreview EquipGrid" or
// "SetState SpawnMapWnd <state>", and the state change reaches the window base. The grid's branch
// (which SetCurrentBranch sets) and whether the two exist come from session_fakes.
#include "net/services/EquipGrid.h"
#include "net/services/SpawnMapWnd.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

#include <string>

namespace {

void RecordState(const char* szWindow, int nState) {
    session_fakes::Calls().push_back(std::string("SetState ") + szWindow + " " + std::to_string(nState));
}

class RecordingEquipGrid : public CEquipGrid {
public:
    int SetState(int nState) override {
        RecordState("EquipGrid", nState);
        return CEquipGrid::SetState(nState);
    }
};

class RecordingSpawnMap : public CSpawnMapWnd {
public:
    int SetState(int nState) override {
        RecordState("SpawnMapWnd", nState);
        return CSpawnMapWnd::SetState(nState);
    }
};

}  // namespace

CEquipGrid* CEquipGrid::GetInstance() {
    static RecordingEquipGrid grid;
    return session_fakes::EquipScreensPresent() ? &grid : nullptr;
}
int CEquipGrid::FreePreview() {
    session_fakes::Calls().push_back("FreePreview EquipGrid");
    return 1;
}
int CEquipGrid::GetCurrentBranch() const {
    return session_fakes::EquipGridBranch();
}
void CEquipGrid::SetCurrentBranch(int nBranch) {
    session_fakes::Calls().push_back("SetBranch EquipGrid " + std::to_string(nBranch));
    session_fakes::SetEquipGridBranch(nBranch);
}
void CEquipGrid::SetSelectedSlot(int nSlot) {
    session_fakes::Calls().push_back("SelectSlot EquipGrid " + std::to_string(nSlot));
}
void CEquipGrid::RebuildPreview() {
    session_fakes::Calls().push_back("RebuildPreview EquipGrid");
}

CSpawnMapWnd* CSpawnMapWnd::GetInstance() {
    static RecordingSpawnMap map;
    return session_fakes::EquipScreensPresent() ? &map : nullptr;
}
