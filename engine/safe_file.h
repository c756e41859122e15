// Replacing the files the engine writes ("Game.cnf", levels) so that a crash or a full disk
// never leaves a broken one: the new bytes go to a temporary file in the same folder, are
// read back and compared, and only then take the old file's name.
#pragma once

#include <functional>
#include <string>

// Writes `bytes` as the file `path`. Returns false, leaving any old file as it was, when the
// new content cannot be written or does not read back the same, or when `beforeReplace`
// (run once the new content is checked, e.g. to move the old file to a backup) returns
// false.
bool NbReplaceFile(const std::string& path, const std::string& bytes,
    const std::function<bool()>& beforeReplace = {});
