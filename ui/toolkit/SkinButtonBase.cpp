/*
 * Default construction and destruction only; the button behaviour comes from CGUIButton.
 */
#include "ui/toolkit/SkinButtonBase.h"

CSkinButtonBase::CSkinButtonBase() = default;

CSkinButtonBase::~CSkinButtonBase() = default;
