#pragma once
// CTankUnit: a hull on wheel parts (role 1 left, role 2 right) with skid steering: each side's
// wheels turn at the drive value mixed with that side's factor by the steering amount, so a tank
// without drive cannot turn. Its two tracks are separate models whose texture scrolls with the
// side's speed and whose bones follow the wheel parts, so the tracks ride the suspension.
#include <memory>
#include <vector>

#include "physics/kinds/TankTrackMesh.h"
#include "physics/unit/PhysicUnit.h"

class CTankUnit : public CPhysicUnit {
public:
    static constexpr float kSteerLimit = 1.0f;
    static constexpr float kScrollFactor = 0.4f;

    explicit CTankUnit(CPhysicWorld* pWorld);
    // The tracks go after the batch that lists them, before the base.
    ~CTankUnit() override;

    // The base build, then the tracks.
    bool Create() override;
    bool SetupJoints() override;
    // The drive and steering ramps (steering within +-1), then the base control.
    bool ApplyControl(UnitControlInput input) override;
    // Only while active: the base step work and the skid-steering wheel motors.
    bool StepDynamics() override;
    // With a body part: the tracks scroll, their bones follow the wheels; then the base update.
    void UpdateModel() override;
    // The tracks take the body's render matrix; then the base drawing.
    int Render(CRenderer* pRenderer, int nPass) override;

    // Both track models, from "Tank_<stem>_Track_L.ASE" and "_R.ASE" (the stem: the first part's
    // name up to its first "_"), looked up in the world's cache or read from the Vehicle folder of
    // the static meshes; each bone bound to the part whose name holds the text after the bone
    // name's first "_". A unit without parts, or a side whose model cannot be read, gets no track.
    void CreateTracks();

    // The inner and outer side speeds for drive v and steering w.
    static void SideSpeeds(float v, float w, float fInnerFactor, float fOuterFactor, float& fInner,
                           float& fOuter);

    std::unique_ptr<CTankTrackMesh> m_pTrackLeft;
    std::unique_ptr<CTankTrackMesh> m_pTrackRight;
    std::vector<CPhysicUnitPart*> m_boundLeft;  // per bone of the left track: the part it follows
    std::vector<CPhysicUnitPart*> m_boundRight;

private:
    void PoseTrackBones(CTankTrackMesh& track, const std::vector<CPhysicUnitPart*>& bound);
};
