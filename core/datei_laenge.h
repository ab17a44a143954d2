#pragma once

// DateiLaenge (declared in u_global.h) for an entry of an open directory, by
// the same rule: the entry's own size, links not followed; 0 for hidden,
// system and directory entries and for names that cannot be looked up.

#include <cstdint>

std::int64_t DateiLaengeAt(int dirfd, const char* name);
