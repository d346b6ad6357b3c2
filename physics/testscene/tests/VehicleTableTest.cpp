// The demo vehicles' regression table: one row per unit and manoeuvre, each a script of held keys
// from a start on the test ground (or the basin's water), checked by the row's own test on the
// body's place and speed at the end of every script line, and run twice to the same bits.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "physics/records/PhysicInfo.h"
#include "physics/records/UnitThruster.h"
#include "physics/testscene/tests/DemoTreeScene.h"
#include "tools/kvcontent/ContentRows.h"

namespace {

using scene_test::DemoTreeScene;

// What one script line left: the body at its end, and the extremes seen while it ran.
struct LineResult {
    testscene::UnitReport end;
    float fFastest = 0.0f;
    float fLowestClearance = 1e30f;  // body height over the ground below it (game units)
    float fHighest = -1e30f;         // body height (game units)
    float fWorstTilt = 0.0f;
    float fLiftOffZ = 1e30f;     // z where the body first rose kLiftOffClearance over the ground
    float fLiftOffSpeed = 0.0f;  // its speed there (game units a second)
};

// The world's scale: the 40-unit soldier stands 1.8 m, so a metre is about 22 game units, and the
// earth's pull of 9.81 m/s2 (one g) is about 218 game units a second per second.
constexpr float kUnitsPerMetre = 40.0f / 1.8f;
constexpr float kOneG = 9.81f * kUnitsPerMetre;
// Game units a second from km/h.
constexpr float KilometresAnHour(float f) {
    return f / 3.6f * kUnitsPerMetre;
}
// An aeroplane this fast is flying, not stalled: some 70 km/h.
constexpr float kFlyingSpeed = KilometresAnHour(70.0f);

// A body this high over the ground below it (game units) has its wheels off it: the demo aeroplane
// rests with its origin about 40 over the ground.
constexpr float kLiftOffClearance = 55.0f;
// The test ground's far edge along z (game units).
constexpr float kGroundEnd =
    static_cast<float>(testscene::kGroundPatches * testscene::kGroundQuads) * testscene::kGroundQuadSize;

struct TableRow;
using RowCheck = void (*)(const TableRow& row, const std::vector<LineResult>& lines);

struct TableRow {
    const char* szUnit;
    const char* szManoeuvre;
    float x, fAbove, z;  // start: over the ground (or the water for a boat) by fAbove
    const char* szScript;
    RowCheck check;
    float fLow = 0.0f, fHigh = 0.0f;  // the range the check holds its measure to
    // An aeroplane started in flight: its speed along +z (game units a second) and its engine's value.
    float fLaunch = 0.0f, fThrust = 0.0f;
};

float TableTurn(float fFrom, float fTo) {
    float d = fTo - fFrom;
    while (d > 180.0f) d -= 360.0f;
    while (d < -180.0f) d += 360.0f;
    return d;
}

float Planar(const CVector3& a, const CVector3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// A drop: the unit ends at rest on the ground, upright, never having gone through it.
void RestsOnTheGround(const TableRow& row, const std::vector<LineResult>& lines) {
    const LineResult& last = lines.back();
    const float fGround = kvcontent::TestGroundHeight(last.end.position.x, last.end.position.z);
    EXPECT_LT(last.end.fSpeed, 2.0f) << "at rest";
    EXPECT_GT(last.end.position.y, fGround) << "above the ground";
    EXPECT_GT(lines.front().fHighest - last.end.position.y, 0.9f * row.fAbove) << "it came down";
    EXPECT_LT(last.end.fTilt, 30.0f) << "on its wheels";
    for (const LineResult& line : lines)
        EXPECT_GT(line.fLowestClearance, -5.0f) << "never through the ground";
}

// W from rest: straight ahead along +z, upright, to a top speed within the row's range (game
// units a second) that it holds over the last second.
void DrivesForward(const TableRow& row, const std::vector<LineResult>& lines) {
    ASSERT_EQ(lines.size(), 2u);
    const testscene::UnitReport& a = lines[0].end;
    const testscene::UnitReport& b = lines[1].end;
    EXPECT_GE(b.fSpeed, row.fLow) << "top speed";
    EXPECT_LE(lines[1].fFastest, row.fHigh) << "top speed";
    EXPECT_GT(b.position.z - a.position.z, 0.9f * Planar(a.position, b.position)) << "along +z";
    EXPECT_LT(std::fabs(TableTurn(a.fHeading, b.fHeading)), 5.0f);
    EXPECT_LT(lines[1].fWorstTilt, 15.0f);
    EXPECT_GT(lines[1].fLowestClearance, 0.0f);
}

// W, then W with A: a turn to the left (heading falling) whose radius, the distance over the
// turned angle, lies within the row's range (game units), on its wheels (a bike leans into it).
void TurnsLeft(const TableRow& row, const std::vector<LineResult>& lines) {
    ASSERT_EQ(lines.size(), 3u);
    const testscene::UnitReport& a = lines[1].end;
    const testscene::UnitReport& b = lines[2].end;
    const float fTurned = TableTurn(a.fHeading, b.fHeading);
    EXPECT_LT(fTurned, -30.0f) << "to the left";
    const float fRadius = Planar(a.position, b.position) / (std::fabs(fTurned) * 0.017453292f);
    EXPECT_GE(fRadius, row.fLow) << "radius";
    EXPECT_LE(fRadius, row.fHigh) << "radius";
    EXPECT_LT(lines[2].fWorstTilt, 50.0f) << "it stays on its wheels";
    EXPECT_LT(lines[2].end.fTilt, 50.0f) << "it stays on its wheels";
}

// W, then nothing: the unit comes to rest within the row's frames and distance after the keys go
// (the wheel motors brake it, then its held wheels slide it to a stop).
void StopsWhenLetGo(const TableRow& row, const std::vector<LineResult>& lines) {
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_GT(lines[0].end.fSpeed, 50.0f) << "it was moving";
    EXPECT_LT(lines[1].end.fSpeed, 2.0f) << "at rest";
    EXPECT_LT(Planar(lines[0].end.position, lines[1].end.position), row.fHigh) << "rolled on too far";
    EXPECT_LT(lines[1].fWorstTilt, 20.0f);
}

// W, then W with A or D on the water: the boat turns by more than 15 degrees, to the side the row's
// sign gives (fLow -1: A, to the left; +1: D, to the right), its path bending the same way, and
// stays afloat.
void BoatTurns(const TableRow& row, const std::vector<LineResult>& lines) {
    ASSERT_EQ(lines.size(), 2u);
    const float fTurned = TableTurn(lines[0].end.fHeading, lines[1].end.fHeading);
    EXPECT_GT(fTurned * row.fLow, 15.0f) << "turned " << fTurned;
    const float fAside = lines[1].end.position.x - lines[0].end.position.x;
    EXPECT_GT(fAside * row.fLow, 10.0f) << "its path bends with its bow, not a skid: " << fAside;
    EXPECT_NEAR(lines[1].end.position.y, testscene::kWaterHeight, 10.0f) << "afloat";
}

// W held from rest on the water: the boat gathers way along +z and settles at its top speed of 25
// to 40 km/h, gaining less than a tenth of it over the last line's second, afloat and level.
void BoatReachesItsTopSpeed(const TableRow&, const std::vector<LineResult>& lines) {
    ASSERT_EQ(lines.size(), 2u);
    const testscene::UnitReport& a = lines[0].end;
    const testscene::UnitReport& b = lines[1].end;
    EXPECT_GT(b.fSpeed, KilometresAnHour(25.0f)) << "top speed";
    EXPECT_LT(lines[1].fFastest, KilometresAnHour(40.0f)) << "top speed";
    EXPECT_LT(b.fSpeed - a.fSpeed, 0.1f * b.fSpeed) << "it has stopped gaining";
    EXPECT_GT(b.position.z - a.position.z, 0.9f * Planar(a.position, b.position)) << "along +z";
    EXPECT_NEAR(b.position.y, testscene::kWaterHeight, 10.0f) << "afloat";
    EXPECT_LT(lines[1].fWorstTilt, 10.0f) << "level";
    std::printf("boat: %.0f units/s (%.1f km/h) after %.0f units\n", b.fSpeed,
                b.fSpeed / kUnitsPerMetre * 3.6f, b.position.z);
}

// The helicopter spun up on the pad (the first line), then W: it lifts off and climbs upright by
// more than the row's low measure (game units) during the second line.
void ClimbsOnW(const TableRow& row, const std::vector<LineResult>& lines) {
    ASSERT_GE(lines.size(), 2u);
    const testscene::UnitReport& a = lines[0].end;
    const testscene::UnitReport& b = lines[1].end;
    EXPECT_LT(a.position.y - kvcontent::TestGroundHeight(a.position.x, a.position.z), row.fAbove + 100.0f)
        << "still on the pad after the spin-up";
    EXPECT_GT(b.position.y - a.position.y, row.fLow) << "climbed";
    EXPECT_GT(b.fVerticalSpeed, 50.0f) << "climbing";
    EXPECT_LT(lines[1].fWorstTilt, 10.0f);
    EXPECT_LT(Planar(a.position, b.position), 0.2f * (b.position.y - a.position.y)) << "straight up";
}

// After the climb the keys go (or only Space is held): the climb slows to a hover, its vertical
// speed within the row's high measure (game units a second) by the end, high over the ground and
// upright, and it rose less after the keys went than during the climb.
void SettlesIntoHover(const TableRow& row, const std::vector<LineResult>& lines) {
    ASSERT_GE(lines.size(), 3u);
    ClimbsOnW(row, lines);
    const LineResult& last = lines.back();
    const float fClimb = lines[1].end.position.y - lines[0].end.position.y;
    EXPECT_LT(std::fabs(last.end.fVerticalSpeed), row.fHigh) << "hovering";
    EXPECT_LT(last.fHighest - lines[1].end.position.y, fClimb) << "the climb stopped";
    EXPECT_GT(last.fLowestClearance, 100.0f) << "it stays up";
    EXPECT_LT(last.fWorstTilt, 10.0f);
}

// Placed on the water and left alone: the boat settles level with its origin under the water line
// by its draft, within the row's range (game units), its vertical speed near 0.
void FloatsAtItsDraft(const TableRow& row, const std::vector<LineResult>& lines) {
    const testscene::UnitReport& e = lines.back().end;
    const float fDraft = testscene::kWaterHeight - e.position.y;
    EXPECT_GE(fDraft, row.fLow) << "draft";
    EXPECT_LE(fDraft, row.fHigh) << "draft";
    EXPECT_LT(std::fabs(e.fVerticalSpeed), 0.5f) << "settled";
    EXPECT_LT(e.fTilt, 2.0f) << "level";
}

// The aeroplane's take-off as a pilot flies it: full throttle (W) from rest at the near end of the
// runway, the throttle opening over the first line; over the second line's two seconds at full
// throttle it speeds up at 0.3 to 0.6 g, as a light aeroplane does; its wheels leave the ground at
// 90 to 130 km/h before the test ground's far edge, the body never meeting it; the throttle cut
// (S) and opened again a little (W) once it flies, then hands-off, it climbs away straight and
// upright by more than the row's low measure over the last line, still flying.
void TakesOff(const TableRow& row, const std::vector<LineResult>& lines) {
    ASSERT_GE(lines.size(), 3u);
    const float fAcceleration = (lines[1].end.fSpeed - lines[0].end.fSpeed) / 2.0f;
    EXPECT_GT(fAcceleration, 0.3f * kOneG) << "speeds up on its run";
    EXPECT_LT(fAcceleration, 0.6f * kOneG) << "speeds up on its run";
    float fLiftOff = 1e30f, fLiftOffSpeed = 0.0f;
    for (const LineResult& line : lines) {
        if (line.fLiftOffZ < fLiftOff) {
            fLiftOff = line.fLiftOffZ;
            fLiftOffSpeed = line.fLiftOffSpeed;
        }
        EXPECT_GT(line.fLowestClearance, 20.0f) << "the body never met the ground";
        EXPECT_LT(line.fWorstTilt, 30.0f);
    }
    EXPECT_LT(fLiftOff, kGroundEnd) << "off the ground before its end";
    EXPECT_GT(fLiftOffSpeed, KilometresAnHour(90.0f)) << "take-off speed";
    EXPECT_LT(fLiftOffSpeed, KilometresAnHour(130.0f)) << "take-off speed";
    const LineResult& last = lines.back();
    const LineResult& before = lines[lines.size() - 2];
    EXPECT_GT(last.end.position.y - before.end.position.y, row.fLow) << "it climbs";
    EXPECT_LT(std::fabs(TableTurn(0.0f, last.end.fHeading)), 5.0f) << "straight ahead";
    EXPECT_GT(last.end.fSpeed, kFlyingSpeed) << "flying, not stalled";
    std::printf("take-off: %.1f units/s2 (%.2f g), off the ground at z %.0f, %.0f units/s (%.0f km/h)\n",
                fAcceleration, fAcceleration / kOneG, fLiftOff, fLiftOffSpeed,
                fLiftOffSpeed / kUnitsPerMetre * 3.6f);
}

// After the same take-off: the mouse pulled back (the elevator raised) for the last line but one
// lifts the nose: over the last two lines the pitch grows by more than the row's high measure
// (degrees) beyond what it grew over the hands-off line before them, which lasts as long; it climbs
// all along, heading on, without looping over, flying.
void ClimbsOnTheElevator(const TableRow& row, const std::vector<LineResult>& lines) {
    ASSERT_GE(lines.size(), 4u);
    const std::size_t n = lines.size();
    const float fHandsOff = lines[n - 3].end.fPitch - lines[n - 4].end.fPitch;
    const float fPulled = lines[n - 1].end.fPitch - lines[n - 3].end.fPitch;
    EXPECT_GT(fPulled, fHandsOff + row.fHigh) << "the elevator lifts the nose";
    for (std::size_t i = n - 3; i < n; ++i)
        EXPECT_GT(lines[i].end.position.y, lines[i - 1].end.position.y) << "climbing, line " << i;
    EXPECT_LT(std::fabs(TableTurn(0.0f, lines[n - 1].end.fHeading)), 10.0f);
    EXPECT_LT(lines[n - 1].fWorstTilt, 60.0f) << "no loop";
    EXPECT_GT(lines[n - 1].end.fSpeed, kFlyingSpeed) << "flying, not stalled";
}

// Started in flight low over the near end of the test ground at a landing speed, its engine
// closed: the aeroplane sinks onto the ground and is down on its wheels within it by the end,
// slowing, the body never meeting the ground and nothing tipping it over. (With its brake held off
// above speed 16 it rolls on for longer than the test ground is long.)
void Lands(const TableRow&, const std::vector<LineResult>& lines) {
    ASSERT_GE(lines.size(), 2u);
    const LineResult& last = lines.back();
    const float fGround = kvcontent::TestGroundHeight(last.end.position.x, last.end.position.z);
    EXPECT_LT(last.end.position.y - fGround, kLiftOffClearance) << "down on the ground";
    EXPECT_LT(last.fHighest - fGround, kLiftOffClearance) << "it stayed down";
    EXPECT_LT(last.end.position.z, kGroundEnd) << "within the test ground";
    EXPECT_LT(last.end.fSpeed, lines[lines.size() - 2].end.fSpeed) << "slowing";
    EXPECT_LT(last.end.fTilt, 10.0f) << "on its wheels";
    for (const LineResult& line : lines) {
        EXPECT_GT(line.fLowestClearance, 20.0f) << "the body never met the ground";
        EXPECT_LT(line.fWorstTilt, 20.0f);
    }
}

class VehicleTable : public DemoTreeScene {
protected:
    std::vector<LineResult> RunRow(const TableRow& row) {
        m_pScene = std::make_unique<testscene::CRegressionScene>();
        std::string strReason;
        EXPECT_TRUE(m_pScene->Open(strReason)) << strReason;
        const bool bBoat = std::strstr(row.szUnit, "BOAT_") != nullptr;
        const float fBase = bBoat ? testscene::kWaterHeight : kvcontent::TestGroundHeight(row.x, row.z);
        // A boat starts in the basin, the row's x and z from its usual start.
        const float x = bBoat ? testscene::kBasinStart[0] + row.x : row.x,
                    z = bBoat ? testscene::kBasinStart[2] + row.z : row.z;
        std::vector<LineResult> lines;
        CPhysicUnit* pUnit = Add(row.szUnit, x, fBase + row.fAbove, z);
        if (pUnit == nullptr) return lines;
        if (row.fLaunch > 0.0f) {
            const double dSpeed = static_cast<double>(row.fLaunch * m_pScene->World().m_fScale);
            for (auto& pPart : pUnit->Parts) dBodySetLinearVel(pPart->Body, 0.0, 0.0, dSpeed);
            pUnit->Info->m_pEngineList->Get(0)->m_value = row.fThrust;
        }
        std::vector<testscene::DriveScriptRow> script;
        std::string strError;
        EXPECT_TRUE(testscene::ParseDriveScript(row.szScript, script, strError)) << strError;
        for (const testscene::DriveScriptRow& line : script) {
            LineResult result;
            for (int i = 0; i < line.nSteps; ++i) {
                m_pScene->Frame(line.input);
                const testscene::UnitReport now = Report();
                result.fFastest = std::max(result.fFastest, now.fSpeed);
                result.fHighest = std::max(result.fHighest, now.position.y);
                result.fWorstTilt = std::max(result.fWorstTilt, now.fTilt);
                const float fClearance =
                    now.position.y - kvcontent::TestGroundHeight(now.position.x, now.position.z);
                result.fLowestClearance = std::min(result.fLowestClearance, fClearance);
                if (fClearance > kLiftOffClearance && result.fLiftOffZ > 1e29f) {
                    result.fLiftOffZ = now.position.z;
                    result.fLiftOffSpeed = now.fSpeed;
                }
            }
            result.end = Report();
            lines.push_back(result);
        }
        return lines;
    }
};

const float kTableStartX = testscene::kDriveStart[0];
const float kTableStartZ = testscene::kDriveStart[2];
// The aeroplane's runway: clear ground from the near edge to the far one.
constexpr float kRunwayX = 2560.0f;
constexpr float kRunwayStartZ = 64.0f;

const TableRow kVehicleRows[] = {
    {"CAR_Demo", "drop 20", kTableStartX, 20.0f, kTableStartZ, "500 -", &RestsOnTheGround},
    {"CAR_Demo", "drop 200", kTableStartX, 200.0f, kTableStartZ, "600 -", &RestsOnTheGround},
    {"CAR_Demo", "forward", kTableStartX, 1.0f, kTableStartZ, "400 W\n100 W", &DrivesForward, 400.0f, 550.0f},
    {"CAR_Demo", "turn", kTableStartX, 1.0f, kTableStartZ, "100 -\n200 W\n200 WA", &TurnsLeft, 100.0f,
     1000.0f},
    {"CAR_Demo", "stop", kTableStartX, 1.0f, kTableStartZ - 300.0f, "300 W\n900 -", &StopsWhenLetGo, 0.0f,
     900.0f},
    {"MOTORCYCLE_DemoBike", "drop 20", kTableStartX, 20.0f, kTableStartZ, "500 -", &RestsOnTheGround},
    {"MOTORCYCLE_DemoBike", "drop 200", kTableStartX, 200.0f, kTableStartZ, "600 -", &RestsOnTheGround},
    {"MOTORCYCLE_DemoBike", "forward", kTableStartX, 1.0f, kTableStartZ, "400 W\n100 W", &DrivesForward,
     350.0f, 550.0f},
    {"MOTORCYCLE_DemoBike", "turn", kTableStartX, 1.0f, kTableStartZ, "100 -\n200 W\n200 WA", &TurnsLeft,
     100.0f, 1200.0f},
    {"MOTORCYCLE_DemoBike", "stop", kTableStartX, 1.0f, kTableStartZ, "200 W\n800 -", &StopsWhenLetGo, 0.0f,
     600.0f},
    {"TANK_DemoTank", "drop 20", kTableStartX, 20.0f, kTableStartZ, "500 -", &RestsOnTheGround},
    {"TANK_DemoTank", "drop 200", kTableStartX, 200.0f, kTableStartZ, "600 -", &RestsOnTheGround},
    {"TANK_DemoTank", "forward", kTableStartX, 1.0f, kTableStartZ, "500 W\n100 W", &DrivesForward, 200.0f,
     300.0f},
    {"TANK_DemoTank", "turn", kTableStartX, 1.0f, kTableStartZ, "100 -\n300 W\n400 WA", &TurnsLeft, 100.0f,
     1000.0f},
    {"TANK_DemoTank", "stop", kTableStartX, 1.0f, kTableStartZ, "400 W\n600 -", &StopsWhenLetGo, 0.0f,
     600.0f},
    {"BOAT_DemoBoat", "float", 0.0f, 0.0f, 0.0f, "800 -", &FloatsAtItsDraft, 5.0f, 9.0f},
    {"BOAT_DemoBoat", "drop 20", 0.0f, 20.0f, 0.0f, "900 -", &FloatsAtItsDraft, 5.0f, 9.0f},
    {"BOAT_DemoBoat", "drop 200", 0.0f, 200.0f, 0.0f, "1000 -", &FloatsAtItsDraft, 5.0f, 9.0f},
    // The turns start in the middle of the basin's width.
    {"BOAT_DemoBoat", "turn A", 128.0f, 0.0f, 0.0f, "100 W\n300 WA", &BoatTurns, -1.0f},
    {"BOAT_DemoBoat", "turn D", 128.0f, 0.0f, 0.0f, "100 W\n300 WD", &BoatTurns, 1.0f},
    {"BOAT_DemoBoat", "top speed", 0.0f, 0.0f, -120.0f, "800 W\n100 W", &BoatReachesItsTopSpeed},
    {"AIRPLANE_DemoPlane", "drop 20", kTableStartX, 20.0f, kTableStartZ, "500 -", &RestsOnTheGround},
    {"AIRPLANE_DemoPlane", "drop 200", kTableStartX, 200.0f, kTableStartZ, "600 -", &RestsOnTheGround},
    {"AIRPLANE_DemoPlane", "take-off", kRunwayX, 1.0f, kRunwayStartZ, "100 W\n200 W\n500 W\n1 S\n30 W\n300 -",
     &TakesOff, 60.0f},
    {"AIRPLANE_DemoPlane", "climb", kRunwayX, 1.0f, kRunwayStartZ,
     "100 W\n200 W\n500 W\n1 S\n30 W\n200 -\n200 -\n50 - 0 8\n150 -", &ClimbsOnTheElevator, 0.0f, 3.0f},
    {"AIRPLANE_DemoPlane", "landing", kRunwayX, 60.0f, 0.0f, "50 -\n100 -\n100 -", &Lands, 0.0f, 0.0f, 550.0f,
     0.0f},
    {"HEL_DemoHeli", "drop 20", kTableStartX, 20.0f, kTableStartZ, "500 -", &RestsOnTheGround},
    {"HEL_DemoHeli", "drop 200", kTableStartX, 200.0f, kTableStartZ, "600 -", &RestsOnTheGround},
    {"HEL_DemoHeli", "climb", kTableStartX, 1.0f, kTableStartZ, "260 -\n300 W", &ClimbsOnW, 100.0f},
    {"HEL_DemoHeli", "release", kTableStartX, 1.0f, kTableStartZ, "260 -\n300 W\n500 -", &SettlesIntoHover,
     100.0f, 15.0f},
    {"HEL_DemoHeli", "hover", kTableStartX, 1.0f, kTableStartZ, "260 -\n300 W\n100 -\n400 _",
     &SettlesIntoHover, 100.0f, 15.0f},
};

TEST_F(VehicleTable, EveryRowBehavesAndRepeatsToTheBit) {
    for (const TableRow& row : kVehicleRows) {
        SCOPED_TRACE(std::string(row.szUnit) + " " + row.szManoeuvre);
        const std::vector<LineResult> first = RunRow(row);
        ASSERT_FALSE(first.empty());
        row.check(row, first);
        const std::vector<LineResult> again = RunRow(row);
        ASSERT_EQ(again.size(), first.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(std::memcmp(&first[i].end.position, &again[i].end.position, sizeof(CVector3)), 0) << i;
            EXPECT_EQ(std::memcmp(&first[i].end.fSpeed, &again[i].end.fSpeed, sizeof(float)), 0) << i;
        }
        const testscene::UnitReport& e = first.back().end;
        std::printf("%-20s %-10s end %.2f %.2f %.2f heading %.1f speed %.2f up %.2f tilt %.1f lowest %.2f\n",
                    row.szUnit, row.szManoeuvre, e.position.x, e.position.y, e.position.z, e.fHeading,
                    e.fSpeed, e.fVerticalSpeed, e.fTilt, first.back().fLowestClearance);
    }
}

}  // namespace
