#pragma once
// A fixed pool of pre-built effect instances of one class, and the two ways other code takes an
// instance: the spawn rule (the first idle instance, for starters) and the hand-out accessor
// (instance n, for the level loader's running counts). The effect classes share no base class;
// what the manager calls of a class (make, load textures, update, render, clear, destroy) is
// gathered in one EffectClassOps per class by EffectOpsOf. Pools are filled once by InitEffects on
// the loading thread and used on the main thread afterwards.
#include <cstdint>
#include <vector>

class CRenderer;
class CTextureManager;

// The manager's calls of one effect class, on instances it only knows as addresses.
struct EffectClassOps {
    void* (*pfnCreate)();
    void (*pfnDestroy)(void* pInstance);
    void (*pfnLoadTexture)(void* pInstance, CRenderer* pRenderer, CTextureManager* pTextures);
    void (*pfnUpdate)(void* pInstance, float fFrameTime);
    void (*pfnRender)(void* pInstance, CRenderer* pRenderer);
    std::int16_t* (*pfnActiveFlag)(void* pInstance);
};

// The operations of class T, which has the effect family's members: a default constructor,
// LoadTexture (renderer, texture manager), Update (frame time), Render (renderer) and the int16
// active flag m_bActive.
template <class T>
const EffectClassOps& EffectOpsOf() {
    static constexpr EffectClassOps kOps = {
        []() -> void* { return new T(); },
        [](void* p) { delete static_cast<T*>(p); },
        [](void* p, CRenderer* pRenderer, CTextureManager* pTextures) {
            static_cast<T*>(p)->LoadTexture(pRenderer, pTextures);
        },
        [](void* p, float fFrameTime) { static_cast<T*>(p)->Update(fFrameTime); },
        [](void* p, CRenderer* pRenderer) { static_cast<T*>(p)->Render(pRenderer); },
        [](void* p) -> std::int16_t* { return &static_cast<T*>(p)->m_bActive; },
    };
    return kOps;
}

class CEffectPoolBase {
public:
    explicit CEffectPoolBase(const char* szName) : m_szName(szName) {}
    ~CEffectPoolBase();
    CEffectPoolBase(const CEffectPoolBase&) = delete;
    CEffectPoolBase& operator=(const CEffectPoolBase&) = delete;

    // Empties the pool, then makes nSize instances of the class, each followed at once by its
    // LoadTexture. Null ops or a size of 0 or less leave the pool empty (a class without effects).
    void Fill(const EffectClassOps* pOps, int nSize, CRenderer* pRenderer, CTextureManager* pTextures);
    // Destroys the instances, last first; an empty pool stays empty.
    void Release();
    // Every instance, active or not (each returns at once when idle).
    void UpdateAll(float fFrameTime);
    void RenderAll(CRenderer* pRenderer);
    // Every instance's active flag becomes 0; nothing else changes.
    void ClearAll();

    // The hand-out accessor: instance n, or null outside 0 .. size - 1.
    [[nodiscard]] void* GetInstance(int n) const;
    [[nodiscard]] int GetSize() const { return static_cast<int>(m_instances.size()); }
    [[nodiscard]] int CountActive() const;
    [[nodiscard]] const char* GetName() const { return m_szName; }

private:
    const char* m_szName;
    const EffectClassOps* m_pOps = nullptr;
    std::vector<void*> m_instances;
};

// The pool of class T: the instances under their own type.
template <class T>
class CEffectPool : public CEffectPoolBase {
public:
    using CEffectPoolBase::CEffectPoolBase;
    // Instance n, or null outside the pool.
    [[nodiscard]] T* Get(int n) const { return static_cast<T*>(GetInstance(n)); }
};

// The spawn rule: the first instance whose active flag is 0, scanning from the first; null when
// every instance is active (nothing is started then and no active instance is taken over).
template <class T>
[[nodiscard]] T* FindIdleEffect(const CEffectPool<T>& pool) {
    for (int n = 0; n < pool.GetSize(); ++n) {
        T* pEffect = pool.Get(n);
        if (pEffect->m_bActive == 0) return pEffect;
    }
    return nullptr;
}
