#pragma once
// The effect manager's entry points and the blob shadows' making and release, as the client's
// start-up, frame, device hooks and shut-down call them (the blob shadows: BlobShadows.h).

class CRenderer;

// Builds everything once: releases what exists first, then the effect texture manager, the sprite
// pack (40000 vertices, 60000 indices), the smoke instance, the four shell models and every pool
// at its size, each instance's textures loaded. Loading thread, during the engine-data load; the
// textures and the shell models' buffers go through the device's front half, so no GL call is made
// here. A texture or shell model that does not load leaves a null texture or model slot.
void InitEffects();
// Destroys everything InitEffects made; every step tolerates what is missing.
void ReleaseEffects();
// Advances the smoke instance and every pooled instance by g_fFrameTime. Main thread.
void UpdateEffects();
// Draws the smoke instance and every pool through the sprite pack, far groups first, and empties
// the pack. Blending and the cull mode are the caller's; depth writes are on again afterwards with
// source-alpha blend factors. Main thread.
void RenderEffects();
// Every pooled instance becomes idle; the smoke instance is left alone.
void ClearEffects();
// The device hooks: the shell models' buffers are released, and made again on the renderer's device.
void InvalidateEffectModels();
void RestoreEffectModels(CRenderer* pRenderer);

// The receiver array, the shadow map (256 x 256) and the blob shadow with its texture. Loading
// thread, during the engine-data load; the target and the texture go through the device's front
// half. What exists is released first.
void InitBlobShadows();
// Frees the array and deletes the shadow map and the blob shadow; each pointer cleared.
void ReleaseBlobShadows();
