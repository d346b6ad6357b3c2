#include "net/commands/tests/CommandFixture.h"
