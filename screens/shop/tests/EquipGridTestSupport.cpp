/*
 * Writes the demo item and branch tables to a temporary install tree, loads them back through the
 * script loader, and drives the grid with mouse and key messages sent straight to MsgProc. LayOut
 * stores the two scale factors that SetListSlide, PreviewAt and EmptyAt reuse, so it has to run
 * before them. Points are window-relative centres plus the window's origin, so one taken before a
 * move or a new layout is stale.
 */
#include "screens/shop/tests/EquipGridTestSupport.h"

#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>

#include "game/datakey/DataTableKey.h"
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "soldier/chars/CharMeshes.h"
#include "tools/kvcontent/formats/BranchTableWriter.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"
#include "tools/kvcontent/formats/KeyedLineWriter.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

// The character meshes the client's engine-data loader owns: the grid's tests load none, so the
// preview soldier is made without a model.
CCharMesh* g_pThirdPersonMesh[2] = {};
CCharMesh* g_pFirstPersonMesh[2] = {};
CTextureManager* g_pCharTextureManager = nullptr;

namespace equip_grid_test {
namespace {

constexpr float kDesignWidth = 1024.0f, kDesignHeight = 768.0f;

bool WriteAndLoad(platform::testing::TempInstallTree& tree, const char* szName,
                  const std::vector<std::string>& lines, int nKind) {
    std::string bytes;
    // Written with the same key the load below uses; a failed step ends here, before anything is
    // read.
    if (!formats::WriteKeyedLines(lines, kDataTableKey, bytes) || !tree.WriteFile(std::string("Data/") + szName, bytes))
        return false;
    return LoadDataByScriptFile((tree.WindowsRoot() + "\\Data\\" + szName).c_str(), nKind, kDataTableKey) == 1;
}

}  // namespace

bool LoadDemoTables() {
    // Loaded afresh on every call: other fixtures of the program load their own item table or clear
    // it, so a table kept from an earlier test is not the demo's any more.
    g_ItemTable.Clear();
    // Holds both files, so it has to outlive the two loads; a failed item table skips the branch
    // table.
    platform::testing::TempInstallTree tree;
    return WriteAndLoad(tree, "items.bin", formats::ItemTableLines(formats::DemoItemTable()), kDataScriptItems) &&
           WriteAndLoad(tree, "branch.bin", formats::BranchTableLines(formats::DemoBranches()), kDataScriptBranches);
}

void CLaidOutGrid::LayOut(unsigned nWidth, unsigned nHeight) {
    m_fSx = static_cast<float>(nWidth) / kDesignWidth;
    // At 1280 x 1024 this gives 960 / 768 = 1.25, the same as the width's 1280 / 1024.
    m_fSy = static_cast<float>(nHeight == 1024 ? 960 : nHeight) / kDesignHeight;
    (void)LayoutSlots(m_fSx, m_fSy);
}

void CLaidOutGrid::SetListSlide(float fSlide) {
    m_fListSlide = fSlide;
    (void)LayoutSlots(m_fSx, m_fSy);
}

CLayoutPoint CLaidOutGrid::Centre(const CRectangle& rc) const {
    return {m_rcWindow.left + (rc.left + rc.right) / 2, m_rcWindow.top + (rc.top + rc.bottom) / 2};
}

CLayoutPoint CLaidOutGrid::PreviewAt() const {
    // A rectangle without size has itself as its centre, so Centre only adds the window's origin.
    return Centre(CRectangle(static_cast<int>(100 * m_fSx), static_cast<int>(300 * m_fSy),
                             static_cast<int>(100 * m_fSx), static_cast<int>(300 * m_fSy)));
}

CLayoutPoint CLaidOutGrid::EmptyAt() const {
    return Centre(CRectangle(static_cast<int>(440 * m_fSx), static_cast<int>(600 * m_fSy),
                             static_cast<int>(440 * m_fSx), static_cast<int>(600 * m_fSy)));
}

int CLaidOutGrid::Move(CLayoutPoint p) {
    return MsgProc(WM_MOUSEMOVE, 0, toolkit_test::MouseAt(p.x, p.y));
}

int CLaidOutGrid::LeftClick(CLayoutPoint p) {
    (void)Move(p);
    // The press gives the result; the release after it ends a thumb drag the press may have begun.
    const int r = MsgProc(WM_LBUTTONDOWN, 0, toolkit_test::MouseAt(p.x, p.y));
    (void)MsgProc(WM_LBUTTONUP, 0, toolkit_test::MouseAt(p.x, p.y));
    return r;
}

int CLaidOutGrid::RightDown(CLayoutPoint p) {
    // No release follows: the preview keeps turning until the test sends WM_RBUTTONUP.
    return MsgProc(WM_RBUTTONDOWN, 0, toolkit_test::MouseAt(p.x, p.y));
}

int CLaidOutGrid::Wheel(int nDelta) {
    // The delta travels in the high word: -120 becomes 0xFF88, then 0xFF880000. The 16-bit cast
    // keeps the sign from spilling past it.
    const WPARAM w = static_cast<WPARAM>(static_cast<unsigned>(static_cast<uint16_t>(nDelta)) << 16);
    return MsgProc(WM_MOUSEWHEEL, w, 0);
}

int CLaidOutGrid::Key(WPARAM vk) {
    return MsgProc(WM_KEYDOWN, vk, 0);
}

int CLaidOutGrid::ClickListRow(int k) {
    const CLayoutPoint p = ListRowAt(k);
    (void)Move(p);
    (void)BuildList();
    const int r = MsgProc(WM_LBUTTONDOWN, 0, toolkit_test::MouseAt(p.x, p.y));
    (void)MsgProc(WM_LBUTTONUP, 0, toolkit_test::MouseAt(p.x, p.y));
    return r;
}

}  // namespace equip_grid_test
