// The converted file this run wrote itself. Its identity (device, inode,
// size, modification time) is noted when the conversion is done; the file
// under the name is taken again, and removed at the end, only while it is
// still that very file. Another run's "temp.raw" in the same folder (or a
// user's own file of that name) is neither plotted nor deleted: the picture
// is converted again instead, and the file is left alone.
#pragma once

// Notes the file now under the DOS name `name` as this run's own (nothing
// when it cannot be looked at).
void noteOwnFile(const char* name);
// Whether the file under `name` is the one noted last.
bool isOwnFile(const char* name);
// Whether a file written under `name` now would be this run's own: there is
// none there, or the one there is the one noted.
bool wouldBeOwnFile(const char* name);
// Forgets the file noted (it went with a failed conversion, say).
void forgetOwnFile();
// Removes the file noted when it is still this run's own, and forgets it.
void removeOwnFile();
// The same from a crash signal's handler: async-signal-safe (stat, unlink).
void removeOwnFileAfterCrash();
