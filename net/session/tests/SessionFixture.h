#pragma once
// A throw-away installation with the generated item table loaded, the English text rows in the
// script state, a created console writing "Debug.txt", a fake clock, recording screens and every
// global of the session back at its start value.
#include "net/session/ClientSession.h"
#include "net/session/tests/fakes/RoomServicesFake.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

#include <kv/testing/FakeClock.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/console/Console.h"

class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The lines of System\Debug.txt.
    std::vector<std::string> LogLines() const;
    // The lines the console shows.
    static std::vector<std::string> ConsoleLines();
    // The English text of a text id, as the script state holds it.
    static std::string Text(const char* szId);
    // Posted WM_CLOSE messages waiting in this thread's queue (taken out).
    static int TakePostedCloses();

    platform::testing::TempInstallTree m_tree;
    platform::testing::FakeClock m_clock;
    std::unique_ptr<CConsole> m_pConsole;
    std::string m_strSavedDir;
};

// The XOR of every byte with the key (both directions of the protocol).
std::string Xor(std::string bytes, unsigned char byKey);
