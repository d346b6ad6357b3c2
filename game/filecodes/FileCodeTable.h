#pragma once
// The file code table ("FileCodes.bin"): for the data files a player must not alter (a map's
// level and template files, its physics file, the chat word list) the CRC-32 of the file's name
// and of its contents, in eleven numbered groups. A loader asks CheckFile before it trusts such a
// file. The list catches files that were changed or damaged by accident; it is no protection
// against someone who rewrites the list as well.
//
// The file is a keyed data table read with ReadDataLine. One group of it:
//   [FileCodes]              a section line (any "[" line other than "[/" carries nothing)
//   Group 7                  the second word is the group number
//   </>                      from here on the lines are entries
//   Unifilterword 123 456    name, name CRC, contents CRC (unsigned or signed 32-bit decimals)
//   [/FileCodes]             the next value line names a group again
// A line beginning "/" or an empty line ends the file.
#include "game/filecodes/FileCodeList.h"

#include <kv/base/Win32Types.h>

#include <cstdio>

inline constexpr int kFileCodeGroupCount = 11;  // groups 0 to 10

class CFileCodeTable {
public:
    // Replaces the groups with the entries of an open "FileCodes.bin" (read from its current
    // position to its end); byKey is the data tables' key. A null file (the start-up found none)
    // changes nothing, so the groups of a table never loaded stay empty and every check fails.
    // Reading never fails as a whole: a group number outside 0-10 makes the entries under it
    // dropped, a group line with fewer than two fields or an entry line with fewer than three is
    // skipped, names are cut at 254 characters, and numbers wider than 32 bits keep their value
    // modulo 2^32.
    void Load(FILE* pFile, BYTE byKey);

    // True when the file at szPath has the contents CRC that group nGroup lists for szName (the
    // later line when the name appears twice). False for a group outside 0-10 or with no entry
    // for the name, and for a file that cannot be opened or read. The second argument is not
    // used. Callers pass the file's name in the current folder as both path and name. pChecked,
    // when given, receives the name and the two CRCs computed (23 for one that could not be).
    // Reads the table only, so the loading thread and the main thread may check at once.
    [[nodiscard]] bool CheckFile(int nGroup, int nUnused, const char* szPath, const char* szName,
                                 FileCodeEntry* pChecked = nullptr) const;

    // Group nGroup, or null outside 0-10.
    [[nodiscard]] const FileCodeList* GetGroup(int nGroup) const;
    // Empties every group.
    void Clear();

private:
    FileCodeList m_Groups[kFileCodeGroupCount];
};

// The client's one table: empty until the start-up loads it, read by every check afterwards.
extern CFileCodeTable g_FileCodeTable;
