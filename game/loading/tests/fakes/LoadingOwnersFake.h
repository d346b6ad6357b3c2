#pragma once
// Recording stand-ins for the owners the loading and world code call but that are not in this
// tree, and for the two loading jobs. Every call is recorded as a short text in call order:
// "Delete <kind> <id>", "Invalidate <kind>", "Restore <kind>", "LoadPrefab <id>",
// the reset calls by their names ("ReleaseWater", ...), "LoadEngineData", "ReadLevelData <map>".
// Objects handed out are tagged heap objects of this file: deleting one twice, or one it did not
// make, is caught by the sanitizers. Thread-safe.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

class CStandardMesh;
class CStandardMeshObject;
class CTreeMesh;
class CTreeMeshObject;
class CSceneHirerachyTree;

namespace owners_fake {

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

// The loading jobs, which ResetLoader installs in the loader's hooks. Each records its call, then
// runs the function set here (on the loading thread); without one, both return 1. The engine-data
// job sets g_bEngineDataLoaded at its end, as the real one does.
int16_t FakeLoadEngineData();
int16_t FakeReadLevelData(const char* szMapName);
void SetEngineJob(std::function<int()> job);
void SetLevelJob(std::function<int(const char*)> job);

}  // namespace owners_fake
