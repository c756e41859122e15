// A language database ("Language.dat") from a text source: one "key=text" line per text,
// UTF-8, with blank lines and lines starting with "#" left out. The database holds the keys
// as bytes and the texts as UTF-16LE blocks at the offsets its index gives.
#pragma once

#include <string>
#include <vector>

struct NbLanguageText {
    std::string Key;
    std::u16string Text;
};

// False with `error` ("line N: ...") for a line without "=", an empty key, a duplicated
// key or bytes that are not UTF-8.
bool ParseLanguageSource(
    const std::string& source, std::vector<NbLanguageText>& texts, std::string& error);

// The database bytes: the key count, the key records (key length, key, text offset, text
// length), then the texts, all integers little-endian.
std::string BuildLanguageDatabase(const std::vector<NbLanguageText>& texts);
