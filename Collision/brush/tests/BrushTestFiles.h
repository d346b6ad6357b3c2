#pragma once
// Brush records go through real files, opened with kv_fopen as the mesh reader opens them.
#include <cstdint>
#include <vector>

#include <kv/testing/TempInstallTree.h>

#include "Collision/brush/BspBrush.h"
#include "tools/kvcontent/formats/BrushWriter.h"

class CBrushFiles {
public:
    // Writes bytes to a fresh file and loads one record from it; *pnLeft gets the bytes the load
    // left unread.
    [[nodiscard]] bool Load(const std::vector<std::uint8_t>& bytes, CBspBrush& brush, bool bBuildFaces = true,
                            long* pnLeft = nullptr);
    // Loads records one after another from one file until a load fails; returns how many loaded.
    int LoadAll(const std::vector<std::uint8_t>& bytes, std::vector<CBspBrush>& brushes);

private:
    platform::testing::TempInstallTree m_Tree;
    int m_nFiles = 0;
};

std::vector<std::uint8_t> RecordBytes(const formats::BrushRecord& record);
