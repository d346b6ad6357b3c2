/*
 * Holds the whisper names' storage, zeroed so that all entries start free.
 */
#include "ui/manager/WhisperNames.h"

char g_WhisperNames[kWhisperNameCount][kWhisperNameBytes] = {};
