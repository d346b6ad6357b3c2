#pragma once
// Soldier tests: the generated soldier and arms meshes, models built from them on the recording
// device, the demo item table loaded into g_ItemTable, and a frame time set for the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "game/tables/tests/ItemTableText.h"
#include "models/char/CharMesh.h"
#include "models/char/tests/CharTestSupport.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/models/FirstPersonCharModel.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"

#include <kv/testing/MessageBoxRecorder.h>

namespace soldier_test {

// Reads the table, as plain lines, into g_ItemTable (emptied first); 1 when it was read.
inline int LoadItems(const formats::ItemTableText& table) {
    return tables_test::LoadItemTableText(table);
}

// The row of the table's weapons (kind 3) with the code: the demo table's own row when it has one
// (its magazine and spare magazines set), else a new row appended.
inline formats::ItemRow& WeaponRowOf(formats::ItemTableText& table, const char* szCode, int nMagazine, int nSpare) {
    for (formats::ItemRow& row : table.rows[3])
        if (row.blocks[0][2] == szCode && row.blocks.size() > 4) {
            row.blocks[4][3] = std::to_string(nMagazine);
            row.blocks[4][4] = std::to_string(nSpare);
            return row;
        }
    table.rows[3].push_back(formats::MakeItemRow(szCode, szCode, szCode));
    formats::AddWeaponBlocks(table.rows[3].back(), nMagazine, nSpare);
    return table.rows[3].back();
}

// The demo weapons and those the action tests need beside them: a guided launcher (type letter K,
// a scope), a mounted rifle (W, not usable lying down) and a scoped rifle whose code is cut short
// before its fourth character.
inline formats::ItemTableText ActionTestItems() {
    formats::ItemTableText table = formats::DemoItemTable();
    for (const char* szCode : {"DK01", "DW01", "DG3"}) (void)WeaponRowOf(table, szCode, 5, 2);
    return table;
}

// The weapon number of an item code of g_ItemTable; -1 (and a failure) when it has none.
inline int WeaponNumberOf(const char* szCode) {
    const ItemData* pItem = g_ItemTable.FindItem(szCode);
    EXPECT_NE(pItem, nullptr) << szCode;
    return pItem != nullptr ? pItem->Index : -1;
}

// A soldier on the generated meshes: its own third-person model and the borrowed arms.
class SoldierFixture : public texture_test::RecordRendererTest {
protected:
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        ASSERT_EQ(LoadItems(formats::DemoItemTable()), 1);
        m_fSavedFrameTime = g_fFrameTime;
        g_fFrameTime = 0.02f;
        m_pBody = char_test::MeshOf(formats::MakeThirdPersonSoldier());
        m_pArms = char_test::MeshOf(formats::MakeFirstPersonSoldier());
        m_pArmsModel = std::make_unique<CFirstPersonCharModel>(m_pArms.get(), &m_renderer, nullptr);
    }
    void TearDown() override {
        m_char.reset();
        m_pArmsModel.reset();
        g_fFrameTime = m_fSavedFrameTime;
        g_ItemTable.Clear();
        texture_test::RecordRendererTest::TearDown();
    }
    // A fresh soldier with both models, branch 0.
    CChar& Build() {
        m_char = std::make_unique<CChar>();
        (void)m_char->SetFirstPersonModel(m_pArmsModel.get());
        EXPECT_EQ(m_char->CreateModel(&m_renderer, nullptr, m_pBody.get()), 1);
        m_char->SetBranch(0);
        return *m_char;
    }
    // Whether the named node of the model is shown.
    static bool Shown(const CCharModelBase& model, const char* szNode) {
        const int n = model.m_pMesh->FindNode(szNode);
        return n >= 0 && model.m_NodeInstances[static_cast<std::size_t>(n)]->visible != 0;
    }

    platform::testing::MessageBoxRecorder m_boxes;
    std::unique_ptr<CCharMesh> m_pBody;
    std::unique_ptr<CCharMesh> m_pArms;
    std::unique_ptr<CFirstPersonCharModel> m_pArmsModel;
    std::unique_ptr<CChar> m_char;
    float m_fSavedFrameTime = 0.0f;
};

}  // namespace soldier_test
