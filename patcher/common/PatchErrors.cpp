/*
 * Maps the code a patch procedure leaves to the fixed sentence its dialog shows; the texts are
 * literals, so the caller must not free or change them, and a code without a case, such as 0,
 * gives "Unknown!".
 */
#include "patcher/common/PatchErrors.h"

const char* GetErrorText(int nCode) {
    switch (nCode) {
        case kPatchComplete:
            return "Complete!";
        case kPatchConnectFailed:
            return "The attempt to connect to the server failed. ";
        case kPatchDownloadFailed:
            return "Cannot download a target file!";
        case kPatchArchiveFailed:
            return "Cannot extract a target file!";
        case kPatchOpenFailed:
            return "Cannot open a target file!";
        case kPatchReadFailed:
            return "Cannot read a target file!";
        case kPatchWriteFailed:
            return "Cannot write to a target file!";
        default:
            return "Unknown!";
    }
}
