#pragma once
// The level's static models by name and the placing of objects of them, shared by the static
// object reader and the control-point reader's flag poles. Loading thread.
class CStandardMesh;
class CStandardMeshObject;
class CTransform;
class CTreeMesh;

// The loaded model whose stored name equals szName (case-sensitive); null when none.
[[nodiscard]] CStandardMesh* FindStandardMesh(const char* szName);
[[nodiscard]] CTreeMesh* FindTreeMesh(const char* szName);

// "StandardMesh\flag_pole.smf" from the StaticMesh folder (textures from the Texture folder),
// appended to g_StandardMeshes; null, with nothing appended, when the file is missing. Leaves the
// StaticMesh folder current.
[[nodiscard]] CStandardMesh* LoadFlagPoleModel();

// A new object of the model placed by the transform's position, rotation and scale, appended to
// g_StandardMeshObjects. Null, with a log line and nothing appended, when its geometry has more
// than 65,535 vertices (the shared buffer's 16-bit indices could not reach them).
CStandardMeshObject* PlaceStandardMeshObject(CStandardMesh* pMesh, const CTransform& transform);

// The most vertices one placed object may have.
inline constexpr int kMaxStaticObjectVertices = 65535;
