// The spawn map as a recording window: its state changes go into session_fakes::Calls() as
// "SetState SpawnMapWnd <state>" and reach the window base; whether it exists comes from
// session_fakes. Apart from the equipment grid's stand-in, so that a test program with the real
// grid still takes this one, and apart from the window's own operations (SpawnMapWndFake.cpp), so
// that a test program with the real window takes the window's.
#include "net/services/SpawnMapWnd.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

#include <string>

namespace {

class RecordingSpawnMap : public CSpawnMapWnd {
public:
    int SetState(int nState) override {
        session_fakes::Calls().push_back("SetState SpawnMapWnd " + std::to_string(nState));
        return CSpawnMapWnd::SetState(nState);
    }
};

}  // namespace

CSpawnMapWnd* CSpawnMapWnd::GetInstance() {
    static RecordingSpawnMap map;
    return session_fakes::EquipScreensPresent() ? &map : nullptr;
}
