// Writes of the file layer that saves documents, held by libpiroxrt so that every library writing a
// block shares them: the errno of the last one that failed (the cause a failed save names) and the
// hook through which a test lets them reach a device that refuses them (/dev/full: a full disk).
#pragma once

extern "C" {
typedef long (*TPiroxEcritureHook)(int fd, const void* octets, unsigned long n);
// Null: ::write.
void PiroxSetEcritureHook(TPiroxEcritureHook hook);
// ::write through the hook; errno as it leaves it.
long PiroxEcrit(int fd, const void* octets, unsigned long n);

// The errno of the last failed write of the file layer on this thread; 0 once reset.
void PiroxNoteErreurEcriture(int code);
int PiroxErreurEcriture();
}
