/*
 * Defines the virtual destructor out of line, with default behaviour.
 */
#include "engine/math/Rectangle.h"

CRectangle::~CRectangle() = default;
