// What every subsystem asks the soldier list: a slot's soldier, the local soldier and its slot,
// whether the level's soldiers exist, and the ragdoll limit. Main thread only.
#include "engine/services/CharData.h"
#include "game/options/GameOption.h"
#include "physics/services/GlueGame.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/SoldierSlots.h"
#include "soldier/chars/SoldierThread.h"

CChar* CharData::GetChar(int nSlot) {
    return soldier_list::SoldierAt(nSlot);
}

bool CharData::HasChar(int nSlot) {
    return soldier_list::SoldierAt(nSlot) != nullptr;
}

CChar* CharData::GetLocalChar() {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (!SessionGlue::HasSession()) return g_pLocalChar;
    if (SessionGlue::IsObserver()) return nullptr;
    return soldier_list::SoldierAt(SessionGlue::GetOwnSlot());
}

int CharData::GetLocalCharIndex() {
    return g_pLocalChar != nullptr ? g_nLocalCharIndex : -1;
}

bool CharData::IsHandleAllocated() {
    return g_bCharAllocated != 0;
}

int CharData::GetRagdollLimit() {
    // Physics detail 0, 1 and 2 allow 2, 4 and 6 ragdolls at once.
    const int nDetail = g_Option.m_nPhysicDetail;
    return nDetail <= 0 ? 2 : (nDetail >= 2 ? 6 : 4);
}
