/*
 * Answers false for every path, without looking at it.
 */
#include "patcher/common/RemovableDrive.h"

bool IsRemovableDrive(const char* /*lpszPath*/) noexcept {
    return false;
}
