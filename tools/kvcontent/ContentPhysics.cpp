#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/AirfoilWriter.h"
#include "tools/kvcontent/formats/PhysicsFileWriter.h"

namespace kvcontent {

void AddPhysicsRows(std::vector<CContentRow>& rows) {
    // The small demo car: a capsule body and four sphere wheels with one seat and one link.
    rows.push_back({"Data", "CAR_Demo.phy", "", EContentRole::PhysicsFile, formats::WriteDemoCarPhy});
    // −180° to 180° in steps of 1°: the wings look angles of 0° to 180° up in it.
    rows.push_back(
        {"Data", "NACA 0012 (symmetrical).afl", "", EContentRole::AirfoilTable, formats::WriteDemoAirfoilTable});
}

}  // namespace kvcontent
