#pragma once
// Recording stand-ins for the owners the loading and world code call but that are not in this
// tree, and for the two loading jobs. Every call is recorded as a short text in call order:
// "Delete <kind> <id>", "Invalidate <kind>", "Restore <kind>", "LoadPrefab <id>", "ClearMines",
// the reset calls by their names ("ReleaseWater", ...), "LoadEngineData", "ReadLevelData <map>".
// Objects handed out are tagged heap objects of this file: deleting one twice, or one it did not
// make, is caught by the sanitizers. Thread-safe.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

class CMineManager;
class CStandardMesh;
class CStandardMeshObject;
class CTreeMesh;
class CTreeMeshObject;
class CSceneHirerachyTree;
class CCableManager;
struct SpriteVertex;

namespace absent_fake {

// A copy of the calls so far; Reset forgets them and restores every setting below.
std::vector<std::string> Calls();
void RecordCall(const std::string& call);
void Reset();
// How many handed-out objects are still alive.
int LiveObjects();

// Tagged objects for the level containers; id names them in the "Delete" lines.
CStandardMesh* NewStandardMesh(int nId);
CStandardMeshObject* NewStandardMeshObject(int nId);
CTreeMesh* NewTreeMesh(int nId);
CTreeMeshObject* NewTreeMeshObject(int nId);
CSceneHirerachyTree* NewSceneTree(int nId);
CCableManager* NewCableManager(int nId);
SpriteVertex* NewSpriteVertices(int nId);

// The loading jobs. Each runs the function set here (on the loading thread) after recording its
// call; without one, LoadEngineData sets g_bEngineDataLoaded and both return 1.
void SetEngineJob(std::function<int()> job);
void SetLevelJob(std::function<int(const char*)> job);

}  // namespace absent_fake
