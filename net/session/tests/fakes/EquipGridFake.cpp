// The equipment grid as a recording window: each call goes into session_fakes::Calls() as
// "FreePreview EquipGrid", "SetState EquipGrid <state>", "SetBranch EquipGrid <set>",
// "SelectSlot EquipGrid <slot>", "RebuildPreview EquipGrid", "InvalidateDeviceObjects EquipGrid" or
// "RestoreDeviceObjects EquipGrid", and the state change reaches the
// window base. The grid's branch (which SetCurrentBranch sets) and whether it exists come from
// session_fakes. The grid's own messages and state hook are the window base's: the network code
// never sends it input. The spawn map's stand-in is SpawnMapFake.cpp.
#include "net/services/EquipGrid.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "soldier/chars/Char.h"

#include <string>

namespace {

class RecordingEquipGrid : public CEquipGrid {
public:
    int SetState(int nState) override {
        session_fakes::Calls().push_back("SetState EquipGrid " + std::to_string(nState));
        return CEquipGrid::SetState(nState);
    }
};

}  // namespace

CEquipGrid::CEquipGrid() = default;
CEquipGrid::~CEquipGrid() = default;
int CEquipGrid::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return CGUIWindow::MsgProc(msg, wParam, lParam);
}
int CEquipGrid::SetState(int nState) {
    return CGUIWindow::SetState(nState);
}
int CEquipGrid::Render(CRenderer* pDevice) {
    return CGUIWindow::Render(pDevice);
}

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
int CEquipGrid::RebuildPreview() {
    session_fakes::Calls().push_back("RebuildPreview EquipGrid");
    return 1;
}
int CEquipGrid::InvalidateDeviceObjects() {
    session_fakes::Calls().push_back("InvalidateDeviceObjects EquipGrid");
    return 1;
}
int CEquipGrid::RestoreDeviceObjects(CRenderer*) {
    session_fakes::Calls().push_back("RestoreDeviceObjects EquipGrid");
    return 1;
}
void CEquipGrid::InvalidateInstanceDeviceObjects() {
    if (CEquipGrid* pGrid = GetInstance()) (void)pGrid->InvalidateDeviceObjects();
}
void CEquipGrid::RestoreInstanceDeviceObjects(CRenderer* pDevice) {
    if (CEquipGrid* pGrid = GetInstance()) (void)pGrid->RestoreDeviceObjects(pDevice);
}
