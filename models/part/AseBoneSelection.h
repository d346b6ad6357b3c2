#pragma once
// Which objects of an export become bones when a part mesh or a prefab is built from it.
#include <cstddef>

class CAseModel;

// True when an object with a non-empty name equal to szName (without regard to case) exists.
[[nodiscard]] bool AseListHasName(const CAseModel* pModel, const char* szName);
// Walks a list of 128-byte names up to the first empty one (or nNames entries): false as soon as
// a name matches no object, true as soon as the first object of a name (without regard to case)
// has no faces or has keys; false at the end of the list.
[[nodiscard]] bool AseHasAnimatedObject(const CAseModel* pModel, const char (*pNames)[128],
                                        std::size_t nNames);
// The object's node holds at least one position, rotation or scale key.
[[nodiscard]] bool AseObjectHasKeys(const CAseModel* pModel, std::size_t nObject);
