#pragma once
// The test ground "Maps\kv_ground" and the demo crate as the demo's views draw them: lit, untextured
// triangles over the terrain's heights on a grid of two terrain quads, five sides of the crate, and
// the scene's water level as one plane, which shows where the ground lies below it (the basin).
// Main thread only.
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/renderer/Renderer.h"

class CTerrain;
namespace testscene {
class CRegressionScene;
}

// The regression scene of the test ground and the crate, opened and announced on pLog; null (with
// the reason logged) when it does not open. Its clock becomes the program's clock.
[[nodiscard]] std::unique_ptr<testscene::CRegressionScene> OpenDemoGroundScene(FILE* pLog);
// A material of one colour, diffuse and ambient.
[[nodiscard]] D3DMATERIAL8 DemoMaterial(float r, float g, float b);

class CDemoGround {
public:
    // The triangles of the ground and the crate from the scene's terrain.
    void Build(const CTerrain& ground);
    // Draws them lit by the test ground's sun (grass, wood and water), with the world transform the
    // identity; lighting and the light are off again afterwards, culling counter-clockwise.
    void Draw(CRenderer& app) const;

private:
    struct Vertex {
        float x, y, z;
        float nx, ny, nz;
    };
    std::vector<Vertex> m_ground;  // triangle list, the ground and then the crate
    std::vector<Vertex> m_water;   // two triangles over the whole ground at the water's height
};
