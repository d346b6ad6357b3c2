#pragma once
// Where an entry of a patch archive lands: the path that extraction writes, formed from the entry's
// name alone, and refused when it would leave the folder given. Pure: nothing on disk is consulted.
#include <cstdint>
#include <string>

// The target of an entry named szName (or of the name given in its place) below szDirectory:
// the directory without its trailing '\' characters, a '\', and then with bFullPath the name's
// folder and file name without its drive and without the leading separators of its folder, or
// without bFullPath the file name and extension alone. uExternalAttr is the entry's attribute
// value; a directory entry (bit 4) is formed the same way.
//
// False, with target left empty, when the result does not lie strictly inside szDirectory once
// "." and ".." are folded ("..\x", "a\..\..\x", "C:..\x", a name of separators only, "." or
// ".."), or when a part of the name is too long to keep whole. True with the target otherwise.
[[nodiscard]] bool FormZipExtractTarget(const char* szDirectory, const char* szName, bool bFullPath,
                                        uint32_t uExternalAttr, std::string& target);
