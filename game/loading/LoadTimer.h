#pragma once
// Measures the steps of a load and reports their times as System log lines. Used by one thread at
// a time: the loading thread while it loads, the main thread otherwise.
#include <memory>
#include <vector>

class LoadTimer {
public:
    struct Entry {
        char text[256] = {};  // "[DataLoading <step>] : <seconds> Sec"
        float fElapsedMs = 0.0f;
    };

    LoadTimer() = default;
    LoadTimer(const LoadTimer&) = delete;
    LoadTimer& operator=(const LoadTimer&) = delete;

    // Keeps the step's name (cut to 511 characters) and takes the millisecond clock as the start.
    void Start(const char* szName);
    // Appends an entry for the running step with the milliseconds since Start.
    void Stop();
    // Logs "LoadTimer Report Start(<name>)", every entry's text, "[Total Loading Time : <s> ]"
    // with the sum in seconds and "LoadTimer Report End(<name>)" to g_hMainWnd on the System
    // channel, then forgets the entries.
    void Report(const char* szName);
    // Forgets the entries without a report: a load that stopped early leaves none for the next.
    void Clear() { m_entries.clear(); }

    [[nodiscard]] const std::vector<std::unique_ptr<Entry>>& Entries() const { return m_entries; }

private:
    float m_fStartMs = 0.0f;
    float m_fElapsedMs = 0.0f;
    char m_szName[512] = {};
    std::vector<std::unique_ptr<Entry>> m_entries;
};

// The level loader's and the engine-data loader's timers, for the whole program run.
extern LoadTimer g_LevelLoadTimer;
extern LoadTimer g_EngineLoadTimer;
