// The soldier on its two models built from the generated meshes: construction (bones, links,
// flinch sets), CreateModel's reset, branches, the borrowed arms, motion ids on the body channels,
// weapon changes and the weapon nodes.
#include "render/effects/MuzzleFlash.h"
#include "render/effects/ShellEjector.h"
#include "soldier/chars/tests/SoldierTestSupport.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"

namespace {

using soldier_test::SoldierFixture;

// The name of the link a weapon entry word points at, or "-" for none.
std::string LinkName(const CCharModelBase& model, std::int16_t nLink) {
    if (nLink < 0) return "-";
    return model.m_pMesh->m_Links[static_cast<std::size_t>(nLink)]->m_szName;
}

// Motion id of a third-person and a first-person motion index (-1: none on that model).
int MotionId(int nThirdPerson, int nFirstPerson) {
    return (nThirdPerson + 1) | ((nFirstPerson + 1) << 16);
}

const MotionEntry* Playing(const CCharModelBase& model, int nChannel) {
    return model.m_Channels[static_cast<std::size_t>(nChannel)]->current;
}

using SoldierModels = SoldierFixture;

TEST_F(SoldierModels, ConstructionLooksUpBonesLinksAndFlinchSets) {
    CChar& soldier = Build();
    const CCharModel& body = *soldier.m_pModel;
    const CFirstPersonCharModel& arms = *m_pArmsModel;
    EXPECT_EQ(body.m_nVertexCapacity, 3000);
    EXPECT_EQ(body.m_nIndexCapacity, 7000);
    EXPECT_EQ(arms.m_nVertexCapacity, 5000);
    EXPECT_EQ(arms.m_nIndexCapacity, 10000);
    EXPECT_EQ(body.m_Bones.neck, m_pBody->FindBone("Bip01_Neck"));
    EXPECT_EQ(body.m_Bones.pelvis, m_pBody->FindBone("Bip01_Pelvis"));
    EXPECT_EQ(body.m_nHeadBone, m_pBody->FindBone("Bip01_Head"));
    EXPECT_GE(body.m_nHeadBone, 0);
    EXPECT_GE(arms.m_Bones.spine1, 0);
    EXPECT_GE(arms.m_Bones.spine2, 0);
    EXPECT_EQ(arms.m_nBarrelBone, m_pArms->FindBone("Bone_m134_gun"));

    // Every entry exists; only named rows point anywhere; words 2 and 3 stay empty.
    for (int w = 0; w < kWeaponLinkEntries; ++w) {
        SCOPED_TRACE(w);
        EXPECT_EQ(body.m_WeaponLinks[w][2], -1);
        EXPECT_EQ(arms.m_WeaponLinks[w][3], -1);
        if ((w >= 60 && w <= 63) || w >= 65 || w == 1 || w == 11 || w == 12) {
            EXPECT_EQ(body.m_WeaponLinks[w][0], -1);
            EXPECT_EQ(arms.m_WeaponLinks[w][1], -1);
        }
    }
    EXPECT_EQ(LinkName(body, body.m_WeaponLinks[0][0]), "NODE_Box01");
    EXPECT_EQ(LinkName(body, body.m_WeaponLinks[0][1]), "-");
    EXPECT_EQ(LinkName(arms, arms.m_WeaponLinks[0][0]), "NODE_Box01");
    EXPECT_EQ(LinkName(body, body.m_WeaponLinks[3][0]), "NODE_dergun_flame");
    EXPECT_EQ(LinkName(arms, arms.m_WeaponLinks[3][0]), "NODE_gun_flame");
    EXPECT_EQ(LinkName(body, body.m_WeaponLinks[5][1]), "NODE_MP5Ka_out");
    EXPECT_EQ(LinkName(arms, arms.m_WeaponLinks[16][0]), "NODE_hkg36_flame");
    EXPECT_EQ(LinkName(body, body.m_WeaponLinks[45][0]), "NODE_Box01");
    EXPECT_EQ(LinkName(body, body.m_WeaponLinks[30][0]), "-");  // a row whose link the mesh lacks

    // The head's hit motion moves the head, not the legs; E undoes the first key's pose.
    const std::vector<FlinchBone>& head = body.m_FlinchSets[0];
    ASSERT_EQ(head.size(), m_pBody->m_Bones.size());
    const auto nHead = static_cast<std::size_t>(body.m_nHeadBone);
    EXPECT_EQ(head[nHead].moves, 1);
    EXPECT_EQ(head[static_cast<std::size_t>(m_pBody->FindBone("Bip01_L_Calf"))].moves, 0);
    CMatrix4 first;
    first.SetRotationQuaternion(head[nHead].firstRotation);
    first.m[3][0] = head[nHead].firstPosition.x;
    first.m[3][1] = head[nHead].firstPosition.y;
    first.m[3][2] = head[nHead].firstPosition.z;
    const CMatrix4 product = head[nHead].inverseFirst.Multiply(first);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-5f);
    EXPECT_NE(head[nHead].lastRotation.x, head[nHead].firstRotation.x);
    EXPECT_TRUE(m_boxes.Entries().empty());
}

TEST_F(SoldierModels, AMissingHitMotionGivesAnInertSetAfterOneBox) {
    formats::CharMeshDesc desc = formats::MakeThirdPersonSoldier();
    std::erase_if(desc.motions,
                  [](const formats::MotionRecordDesc& m) { return m.name == "mt_hit_01_L_calf"; });
    desc.links.clear();  // and no link at all
    auto pMesh = char_test::MeshOf(desc);
    CCharModel model(pMesh.get(), &m_renderer, nullptr);
    const auto boxes = m_boxes.Entries();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Handle is NULL");
    for (const FlinchBone& bone : model.m_FlinchSets[11]) EXPECT_EQ(bone.moves, 0);
    EXPECT_EQ(model.m_FlinchSets[11].size(), pMesh->m_Bones.size());
    EXPECT_EQ(model.m_FlinchSets[12][static_cast<std::size_t>(pMesh->FindBone("Bip01_R_Calf"))].moves, 1);
    for (int w = 0; w < kWeaponLinkEntries; ++w) EXPECT_EQ(model.m_WeaponLinks[w][0], -1) << w;
    // A mesh without the soldier's bones: -1, no crash.
    auto pArm = char_test::MeshOf(formats::MakeTwoBoneArm(0.5f));
    CFirstPersonCharModel bare(pArm.get(), &m_renderer, nullptr);
    EXPECT_EQ(bare.m_Bones.neck, -1);
    EXPECT_EQ(bare.m_nBarrelBone, -1);
}

TEST_F(SoldierModels, CreateModelStartsANewLife) {
    CChar& soldier = Build();
    soldier.m_Smooth.m_bNetSmooth = 1;
    soldier.m_vPos = {5.0f, 6.0f, 7.0f};
    soldier.m_fSpawnProtect = 0.0f;
    soldier.m_nMove = CChar::kMoveDead;
    soldier.m_nLoopSound = 4;
    ASSERT_EQ(soldier.m_pModel->SetMotion(1, 0.0f, 0), 1);
    // The effect objects made with the first model outlive the new life, casings and all.
    ASSERT_NE(soldier.m_pMuzzleFlash[0], nullptr);
    ASSERT_NE(soldier.m_pMuzzleFlash[1], nullptr);
    ASSERT_NE(soldier.m_pShellEjector, nullptr);
    EXPECT_NE(soldier.m_pMuzzleFlash[0].get(), soldier.m_pMuzzleFlash[1].get());
    const CMuzzleFlash* pFirstFlash = soldier.m_pMuzzleFlash[0].get();
    const CShellEjector* pEjector = soldier.m_pShellEjector.get();
    EXPECT_EQ(soldier.m_pShellEjector->Eject(CVector3(), CVector3(1.0f, 0.0f, 0.0f), 0.1f, 0, 1), 1);
    ASSERT_EQ(soldier.CreateModel(&m_renderer, nullptr, m_pBody.get()), 1);
    ASSERT_NE(soldier.m_pModel, nullptr);
    EXPECT_EQ(Playing(*soldier.m_pModel, 0), nullptr);  // a fresh model
    EXPECT_EQ(soldier.m_pModel->m_pChar, &soldier);
    EXPECT_EQ(soldier.m_pModel->m_vScale.y, 2.0f);
    EXPECT_EQ(soldier.m_vPos.x, 0.0f);
    EXPECT_EQ(soldier.m_fSpawnProtect, 7.0f);
    EXPECT_EQ(soldier.m_Smooth.m_bNetSmooth, 0);
    EXPECT_EQ(soldier.m_nMove, CChar::kMoveStill);
    EXPECT_EQ(soldier.m_nLoopSound, -1);
    EXPECT_EQ(soldier.m_nBranch, -1);
    EXPECT_EQ(soldier.m_pMuzzleFlash[0].get(), pFirstFlash);
    EXPECT_EQ(soldier.m_pShellEjector.get(), pEjector);
    EXPECT_EQ(soldier.m_pShellEjector->GetCount(), 1);
    // The knife (weapon 0) is shown on both models, and the arms are attached again.
    EXPECT_TRUE(Shown(*soldier.m_pModel, "knife"));
    EXPECT_TRUE(Shown(*m_pArmsModel, "knife_1st"));
    EXPECT_TRUE(Shown(*m_pArmsModel, "hand_01"));
    EXPECT_TRUE(Shown(*m_pArmsModel, "finger"));
    EXPECT_EQ(m_pArmsModel->m_pChar, &soldier);
    EXPECT_FLOAT_EQ(m_pArmsModel->m_vScale.x, 0.15f);
    // Without a mesh there is no body model.
    ASSERT_EQ(soldier.CreateModel(&m_renderer, nullptr, nullptr), 1);
    EXPECT_EQ(soldier.m_pModel, nullptr);
    EXPECT_EQ(soldier.UpdateSkinning(0), -1);
    EXPECT_EQ(soldier.SetFirstPersonModel(nullptr), 0);
    EXPECT_EQ(soldier.m_pFirstPersonModel, nullptr);
}

// The arms outlive a life: a soldier who held the pistol when he died, built again for his next life
// (which starts the record over, at the knife) and given the slot's weapon as a spawn gives it, shows
// only that weapon on the arms, not the last life's too; and a soldier who borrows the arms after
// another shows his own weapon only.
TEST_F(SoldierModels, ANewLifeOrANewBorrowerPutsTheLastWeaponAway) {
    CChar& soldier = Build();
    ASSERT_EQ(soldier.ChangeWeapon(2), 1);
    ASSERT_EQ(soldier.FinishWeaponChange(), 1);
    ASSERT_TRUE(Shown(*m_pArmsModel, "Colt_trigger02"));
    ASSERT_EQ(soldier.CreateModel(&m_renderer, nullptr, m_pBody.get()), 1);
    (void)soldier.ShowWeapon(soldier.m_nWeapon, 0);
    (void)soldier.ShowWeapon(3, 1);
    soldier.m_nWeapon = soldier.m_nWeaponInHand = 3;
    EXPECT_FALSE(Shown(*m_pArmsModel, "Colt_trigger02")) << "the last life's pistol is still in the hands";
    EXPECT_FALSE(Shown(*m_pArmsModel, "knife_1st"));
    EXPECT_TRUE(Shown(*m_pArmsModel, "der_trigger"));
    EXPECT_TRUE(Shown(*m_pArmsModel, "hand_01"));

    CChar other;
    ASSERT_EQ(other.CreateModel(&m_renderer, nullptr, m_pBody.get()), 1);
    ASSERT_EQ(other.SetFirstPersonModel(m_pArmsModel.get()), 1);
    EXPECT_FALSE(Shown(*m_pArmsModel, "der_trigger")) << "the last borrower's weapon is still in the hands";
    EXPECT_TRUE(Shown(*m_pArmsModel, "knife_1st"));
    EXPECT_TRUE(Shown(*m_pArmsModel, "hand_l"));
    other.SetFirstPersonModel(nullptr);
    (void)soldier.SetFirstPersonModel(m_pArmsModel.get());
}

TEST_F(SoldierModels, BranchesSwapTheBodyNodes) {
    CChar& soldier = Build();
    const CCharModel& body = *soldier.m_pModel;
    for (const char* szNode : {"char05_b", "char05_h", "char05_l"})
        EXPECT_TRUE(Shown(body, szNode)) << szNode;
    EXPECT_FALSE(Shown(body, "char04_b"));
    soldier.SetBranch(4);
    EXPECT_FALSE(Shown(body, "char05_b"));
    EXPECT_TRUE(Shown(body, "char01_h"));
    soldier.SetBranch(-1);  // ignored
    EXPECT_EQ(soldier.m_nBranch, 4);
    soldier.SetBranch(7);  // stored, shows nothing
    EXPECT_EQ(soldier.m_nBranch, 7);
    EXPECT_FALSE(Shown(body, "char01_h"));
    soldier.SetBranch(2);
    EXPECT_TRUE(Shown(body, "char02_l"));
}

TEST_F(SoldierModels, MotionIdsPlayOnTheirChannels) {
    {
        // The two examples: 327 asks the body for motion 326 and nothing of the arms; 326 + 47 x
        // 65536 motion 325 of the body and 46 of the arms. An id past the meshes' motions starts
        // nothing, but is kept.
        CChar& example = Build();
        const CCharModel& exampleBody = *example.m_pModel;
        EXPECT_EQ(example.PlayAnimation(327, 0.5f, CChar::kChannelLower, 0), 1);
        EXPECT_EQ(example.m_nLowerMotion, 327);
        EXPECT_EQ(Playing(exampleBody, 0), exampleBody.m_Motions[326].get());
        EXPECT_EQ(Playing(*m_pArmsModel, 0), nullptr);
        EXPECT_EQ(example.PlayAnimation(326 + 47 * 65536, 0.5f, CChar::kChannelUpper, 0), 1);
        EXPECT_EQ(example.m_nUpperMotion, 326 + 47 * 65536);
        EXPECT_EQ(Playing(exampleBody, 1), exampleBody.m_Motions[325].get());
        EXPECT_EQ(Playing(*m_pArmsModel, 0), m_pArmsModel->m_Motions[46].get());
        CChar& beyond = Build();
        EXPECT_EQ(beyond.PlayAnimation(1000 + 1000 * 65536, 0.5f, CChar::kChannelUpper, 0), 1);
        EXPECT_EQ(beyond.m_nUpperMotion, 1000 + 1000 * 65536);
        EXPECT_EQ(Playing(*beyond.m_pModel, 1), nullptr);
        EXPECT_EQ(Playing(*m_pArmsModel, 0), nullptr);
    }
    CChar& soldier = Build();
    const CCharModel& body = *soldier.m_pModel;
    const MotionEntry* pRun = body.m_Motions[1].get();
    const MotionEntry* pArmsFire = m_pArmsModel->m_Motions[1].get();

    // Lower body: the arms are never touched unless forced.
    EXPECT_EQ(soldier.PlayAnimation(MotionId(1, 1), 0.0f, CChar::kChannelLower, 0), 1);
    EXPECT_EQ(Playing(body, 0), pRun);
    EXPECT_EQ(Playing(body, 1), nullptr);
    EXPECT_EQ(Playing(*m_pArmsModel, 0), nullptr);
    EXPECT_EQ(soldier.PlayAnimation(MotionId(1, 1), 0.0f, CChar::kChannelLower, 1), 1);
    EXPECT_EQ(Playing(*m_pArmsModel, 0), pArmsFire);

    // Upper body: the body's channel 1 and every channel of the arms.
    (void)soldier.SetFirstPersonModel(m_pArmsModel.get());
    EXPECT_EQ(soldier.PlayAnimation(MotionId(2, 1), 0.0f, CChar::kChannelUpper, 0), 1);
    EXPECT_EQ(Playing(body, 1), body.m_Motions[2].get());
    EXPECT_EQ(Playing(*m_pArmsModel, 0), pArmsFire);
    EXPECT_EQ(soldier.m_nUpperMotion, MotionId(2, 1));
    EXPECT_EQ(soldier.m_nLowerMotion, MotionId(1, 1));
    // All channels store the id twice; an unknown channel stores nothing.
    EXPECT_EQ(soldier.PlayAnimation(MotionId(0, -1), 0.0f, CChar::kChannelAll, 0), 1);
    EXPECT_EQ(soldier.m_nLowerMotion, MotionId(0, -1));
    EXPECT_EQ(soldier.m_nUpperMotion, MotionId(0, -1));
    EXPECT_EQ(soldier.PlayAnimation(MotionId(1, -1), 0.0f, 4, 0), 1);
    EXPECT_EQ(soldier.m_nLowerMotion, MotionId(0, -1));

    // Dead: unforced motions are refused and change nothing; forced ones play.
    soldier.m_nMove = CChar::kMoveDead;
    EXPECT_EQ(soldier.PlayAnimation(MotionId(1, -1), 0.5f, CChar::kChannelLower, 0), -1);
    EXPECT_EQ(soldier.m_nLowerMotion, MotionId(0, -1));
    EXPECT_EQ(Playing(body, 0), body.m_Motions[0].get());
    EXPECT_EQ(soldier.PlayAnimation(MotionId(1, -1), 0.0f, CChar::kChannelLower, 1), 1);
    EXPECT_EQ(Playing(body, 0), pRun);

    // Advancing reports the body's lower-body bits and the arms' upper-body bits.
    int nFlags = -1;
    EXPECT_EQ(soldier.AdvanceAnimation(0.9f, &nFlags), 1);
    EXPECT_EQ(nFlags & ~(0x08 | 0x10 | 0x200 | 0x400), 0);
    EXPECT_NE(nFlags & 0x08, 0);  // the run wrapped
}

TEST_F(SoldierModels, WeaponChangesAndTheirNodes) {
    CChar& soldier = Build();
    EXPECT_EQ(soldier.ChangeWeapon(0), 0);  // the weapon already requested
    EXPECT_EQ(soldier.ChangeWeapon(2), 1);
    EXPECT_EQ(soldier.m_nAction, CChar::kActionWeaponChange);
    EXPECT_EQ(soldier.m_nWeapon, 2);
    EXPECT_EQ(soldier.m_nWeaponInHand, 0);
    soldier.m_nAction = CChar::kActionNone;
    EXPECT_EQ(soldier.ChangeWeapon(3), 0);  // the first change is still pending
    EXPECT_TRUE(Shown(*soldier.m_pModel, "knife"));

    EXPECT_EQ(soldier.FinishWeaponChange(), 1);
    EXPECT_EQ(soldier.m_nWeaponInHand, 2);
    EXPECT_FALSE(Shown(*soldier.m_pModel, "knife"));
    EXPECT_FALSE(Shown(*m_pArmsModel, "knife_1st"));
    EXPECT_TRUE(Shown(*soldier.m_pModel, "gun"));
    EXPECT_TRUE(Shown(*m_pArmsModel, "Colt_trigger02"));
    EXPECT_EQ(soldier.FinishWeaponChange(), 0);

    soldier.m_nAction = CChar::kActionWeaponChange;
    EXPECT_EQ(soldier.ChangeWeapon(3), 0);  // while changing
    for (std::int16_t nAction : {CChar::kActionFire, CChar::kActionDodge}) {
        soldier.m_nAction = nAction;
        soldier.m_nWeaponInHand = soldier.m_nWeapon;
        EXPECT_EQ(soldier.ChangeWeapon(soldier.m_nWeapon == 3 ? 4 : 3), 1);
        EXPECT_EQ(soldier.m_nAction, nAction);  // firing and dodging go on
    }

    // Numbers without nodes or outside the table show nothing.
    for (int nWeapon : {-1, 1, 11, 12, 54, 65, 1000}) EXPECT_EQ(soldier.ShowWeapon(nWeapon, 1), 0) << nWeapon;
    EXPECT_EQ(soldier.ShowWeapon(13, 1), 1);
    EXPECT_TRUE(Shown(*soldier.m_pModel, "J89T"));
    // The healing kit's and the repair tool's nodes, on both models.
    EXPECT_EQ(soldier.ShowWeapon(50, 1), 1);
    EXPECT_TRUE(Shown(*soldier.m_pModel, "inject_3rd"));
    EXPECT_TRUE(Shown(*m_pArmsModel, "injec_body"));
    EXPECT_EQ(soldier.ShowWeapon(53, 1), 1);
    EXPECT_TRUE(Shown(*soldier.m_pModel, "spanner_3rd"));
    EXPECT_TRUE(Shown(*m_pArmsModel, "spanner01"));
}

// The demo soldier's head box sits on his head, at the top of the 40 units he stands: a level shot
// across him at his eyes' height strikes the head, one over his helmet misses him, and one across
// his chest strikes him but not in the head.
TEST_F(SoldierModels, TheHeadBoxSitsAtTheTopOfTheFortyUnitSoldier) {
    ASSERT_EQ(
        char_test::LoadVolumes(
            *m_pBody, formats::HitVolumeBytes(formats::MakeThirdPersonHitVolumes(formats::kDemoSoldierSize))),
        1);
    CChar& soldier = Build();
    (void)soldier.SetPosition(0.0f, 0.0f, 0.0f);
    ASSERT_EQ(soldier.m_pModel->SetMotion(0, 0.0f, -1), 1);
    ASSERT_EQ(soldier.m_pModel->Update(), 1);
    const int nHead = m_pBody->FindBone("Bip01_Head");
    ASSERT_GE(nHead, 0);
    const auto across = [&](float fHeight, int* pnBone) {
        CVector3 point;
        *pnBone = -1;
        return soldier.m_pModel->HitTest(CVector3(-60.0f, fHeight, 0.0f), CVector3(60.0f, fHeight, 0.0f),
                                         &point, pnBone);
    };
    int nBone = -1;
    EXPECT_EQ(across(36.0f, &nBone), 1) << "eye height";
    EXPECT_EQ(nBone, nHead);
    EXPECT_NE(across(44.0f, &nBone), 1) << "over the helmet";
    EXPECT_EQ(across(26.0f, &nBone), 1) << "chest";
    EXPECT_NE(nBone, nHead);
}

TEST_F(SoldierModels, TheNodeTableBoundsWeaponsEvenWhenTheItemTableHoldsMore) {
    formats::ItemTableText table = formats::DemoItemTable();
    while (table.rows[3].size() < 70) {
        table.rows[3].push_back(formats::MakeItemRow("x", "Extra", "DB09"));
        formats::AddWeaponBlocks(table.rows[3].back(), 1, 1);
    }
    ASSERT_EQ(soldier_test::LoadItems(table), 1);
    ASSERT_GE(g_ItemTable.GetItemCount(3), 70);
    CChar& soldier = Build();
    EXPECT_EQ(soldier.ShowWeapon(64, 1), 1);
    EXPECT_EQ(soldier.ShowWeapon(65, 1), 0);
    EXPECT_EQ(soldier.ShowWeapon(69, 1), 0);
}

}  // namespace

namespace {

using SoldierDrawing = soldier_test::SoldierFixture;

TEST_F(SoldierDrawing, TheModelInViewIsPlacedSkinnedAndDrawn) {
    CChar& soldier = Build();
    soldier.SetPosition(10.0f, 20.0f, 30.0f);
    soldier.SetModelRotation(0.0f, 90.0f, 0.0f);
    const CMatrix4& world = soldier.m_pModel->m_WorldMatrix;
    EXPECT_FLOAT_EQ(world.m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(world.m[3][2], 30.0f);
    // Scale 2 turned a quarter about y: the x axis row has length 2 and no x left.
    EXPECT_NEAR(world.m[0][0], 0.0f, 1e-5f);
    EXPECT_NEAR(std::hypot(world.m[0][0], world.m[0][1], world.m[0][2]), 2.0f, 1e-5f);
    EXPECT_EQ(soldier.m_vModelRot.y, 90.0f);

    soldier.UpdateModel();
    EXPECT_EQ(soldier.m_pModel->m_bUpdate, 1);
    EXPECT_EQ(soldier.UpdateSkinning(0), 1);
    soldier.SetLodLevel(2);
    EXPECT_EQ(soldier.m_pModel->m_nLodLevel, 2);
    m_pLog->Clear();
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    EXPECT_EQ(soldier.RenderModel(&m_renderer, 0, -1), 1);
    EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
    EXPECT_GT(Calls("DrawIndexedPrimitive"), 0u);

    // First person: the arms are posed and skinned (their hand nodes are skinned limbs), their
    // vertices written, placed at the eye and drawn; the body is neither levelled nor drawn.
    soldier.m_nView = CChar::kViewFirstPerson;
    soldier.UpdateModel();
    EXPECT_EQ(soldier.UpdateSkinning(0), 1);
    soldier.SetLodLevel(0);
    EXPECT_EQ(soldier.m_pModel->m_nLodLevel, 2);
    soldier.m_vAimEnd = {0.0f, 50.0f, 0.0f};
    soldier.m_vAimStart = {0.0f, 50.0f, 1.0f};
    m_pLog->Clear();
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    EXPECT_EQ(soldier.RenderModel(&m_renderer, 0, -1), 1);
    EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
    EXPECT_GT(Calls("DrawIndexedPrimitive"), 0u);
    EXPECT_NEAR(m_pArmsModel->m_WorldMatrix.m[3][1], 49.6f, 0.5f);  // at the eye, lowered
    (void)soldier.SetFirstPersonModel(nullptr);
    EXPECT_EQ(soldier.UpdateSkinning(0), -1);
    m_pLog->Clear();
    EXPECT_EQ(soldier.RenderModel(&m_renderer, 0, -1), 0);
    EXPECT_EQ(Calls("DrawIndexedPrimitive"), 0u);
}

}  // namespace
