// The lobby's unit state request (0x7511): where a vehicle came to rest after its rider left, as
// the client that drove it last reports it. The room keeps the latest state of each unit while
// its game runs; nothing is answered.
#include "tools/kvserver/ServerCore.h"

#include "tools/kvserver/LineCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvserver {
namespace {

constexpr char kWheelMarker = 64;       // the first byte of the wheel text
constexpr std::size_t kWheelText = 19;  // the marker and up to 18 wheel bytes
// Farther than any map reaches: a position beyond it is not a unit's.
constexpr float kFarthest = 1.0e6f;

bool ReadShort(CLineReader& in, int16_t& nOut) {
    int n = 0;
    if (!in.Int(n) || n < INT16_MIN || n > INT16_MAX) return false;
    nOut = static_cast<int16_t>(n);
    return true;
}

bool ReadFinite(CLineReader& in, float& fOut, float fBound) {
    return in.Float(fOut) && std::isfinite(fOut) && std::fabs(fOut) <= fBound;
}

}  // namespace

void CServerCore::OnUnitState(int nUser, const std::string& line) {
    CLineReader in(line);
    UnitState state;
    if (!in.Int(state.nUnit) || state.nUnit < 0 || state.nUnit >= kRoomUnitStates) return;
    for (float& f : state.position)
        if (!ReadFinite(in, f, kFarthest)) return;
    for (float& f : state.orientation)
        if (!ReadFinite(in, f, 1.01f)) return;  // a unit quaternion's parts
    if (!in.Text(state.strWheels) || state.strWheels.empty() || state.strWheels.size() > kWheelText ||
        state.strWheels[0] != kWheelMarker)
        return;
    for (int16_t& n : state.yaw)
        if (!ReadShort(in, n)) return;
    for (int16_t& n : state.pitch)
        if (!ReadShort(in, n)) return;
    if (!in.AtEnd()) return;
    // Only a member of a room whose game runs has a vehicle to report.
    Room* pRoom = RoomOf(m_users[static_cast<std::size_t>(nUser)]);
    if (pRoom == nullptr || pRoom->nState != 2) return;
    std::vector<UnitState>& states = pRoom->unitStates;
    const auto it = std::find_if(states.begin(), states.end(),
                                 [&](const UnitState& s) { return s.nUnit == state.nUnit; });
    if (it != states.end())
        *it = state;
    else
        states.push_back(state);
}

}  // namespace kvserver
