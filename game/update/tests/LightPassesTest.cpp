#include "game/update/tests/UpdateTestSupport.h"
