// Replacing the files the engine writes ("Game.cnf", levels) so that a crash or a full disk
// never leaves a broken one: the new bytes go to a temporary file in the same folder, are
// read back and compared, and only then take the old file's name.
#pragma once

#include <string>

// Writes `bytes` as the file `path`. Returns false, leaving any old file as it was, when the
// new content cannot be written or does not read back the same, or when the backup cannot
// be made. With a `backupPath`, an old file at `path` is kept under that name too (a hard
// link, or a copy where the file system has no links, made under a temporary name and
// renamed over an older backup) before the new one takes its place; a file is at `path`,
// and a backup once there is one, at every instant.
//
// Temporaries are named "<file name>.nbsave-<process id>-XXXXXX" (the backup's after the
// backup's name). Those left behind by a save that was killed are removed by the next save
// of the same file, once the process that made them is gone; files of other names are
// never touched.
bool NbReplaceFile(const std::string& path, const std::string& bytes,
    const std::string& backupPath = std::string());
