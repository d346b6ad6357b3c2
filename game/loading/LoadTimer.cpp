/*
 * Times load steps one at a time: Start notes the clock, Stop turns the difference into a finished
 * text line, and Report logs the lines with their sum. Stop measures from the latest Start, so the
 * two are called in pairs.
 */
#include "game/loading/LoadTimer.h"

#include "game/loading/LoadingLog.h"

#include <kv/win32/Time.h>

#include <cstdio>

LoadTimer g_LevelLoadTimer;
LoadTimer g_EngineLoadTimer;

void LoadTimer::Start(const char* szName) {
    std::snprintf(m_szName, sizeof m_szName, "%s", szName != nullptr ? szName : "");
    m_fStartMs = static_cast<float>(timeGetTime());
    m_fElapsedMs = m_fStartMs;
}

void LoadTimer::Stop() {
    m_fElapsedMs = static_cast<float>(timeGetTime()) - m_fStartMs;
    auto entry = std::make_unique<Entry>();
    char szText[sizeof m_szName + 64];
    // Step "ReadCharBuffer" after 1500 ms gives "[DataLoading ReadCharBuffer] : 1.500000 Sec"; the
    // entry keeps at most 255 characters of it.
    std::snprintf(szText, sizeof szText, "[DataLoading %s] : %f Sec", m_szName, m_fElapsedMs * 0.001f);
    std::snprintf(entry->text, sizeof entry->text, "%.*s", static_cast<int>(sizeof entry->text - 1), szText);
    entry->fElapsedMs = m_fElapsedMs;
    m_entries.push_back(std::move(entry));
}

void LoadTimer::Report(const char* szName) {
    const char* szShown = szName != nullptr ? szName : "";
    LoadingLog("LoadTimer Report Start(%s)", szShown);
    float fTotalMs = 0.0f;
    for (const auto& entry : m_entries) {
        LoadingLog("%s", entry->text);
        fTotalMs += entry->fElapsedMs;
    }
    LoadingLog("[Total Loading Time : %f ]", fTotalMs * 0.001f);
    LoadingLog("LoadTimer Report End(%s)", szShown);
    m_entries.clear();
}
