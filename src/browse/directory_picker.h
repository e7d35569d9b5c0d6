// The directory picker: a sorted four-column listing of the files and
// subdirectories that match a wildcard name, to choose one from with the
// arrow keys instead of typing it.
#pragma once

#include <cstdint>

// The room the caller's buffer has for a result: the file field's 60
// characters and the terminator.
inline constexpr int pickerResultLength = 60;

// Lists what the pattern in `pattern` (at most 60 characters) matches and
// lets the user pick an entry. A file gives the directory prefix of the
// pattern and its name; a directory gives a new pattern for it ending in
// "\*.*". Esc puts the pattern back. Returns 1 after Enter or Esc (lastKey
// tells which), 0 when nothing matched or the listing could not be held (the
// buffer keeps the pattern). The screen and the cursor shape are as on entry.
int directoryPicker(char* pattern);
