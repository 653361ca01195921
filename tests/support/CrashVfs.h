#pragma once
// Crashes at a chosen instant of the storage engine, for tests that run the crashing work in a
// child process. install() puts a thin layer over SQLite's default file system; once armed, each
// write, sync or truncation of a file whose path contains the given text, and each removal of
// such a file, is a step; at step CrashAt the process kills itself with SIGKILL before making it
// (no destructor, no cleanup: what a power cut or kill -9 leaves). Steps() counts them for a
// dry run with CrashAt 0.

#include <QByteArray>

#include <csignal>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

namespace crashvfs {

struct State
{
    sqlite3_vfs *real = nullptr;
    sqlite3_vfs layer{};
    QByteArray match;
    int crashAt = 0;
    int steps = 0;
    bool armed = false;
};

inline State &state()
{
    static State s;
    return s;
}

struct File
{
    sqlite3_file base;
    sqlite3_file *real; // the default file system's file, right after this one
    bool watched;
};

inline File *of(sqlite3_file *f) { return reinterpret_cast<File *>(f); }
inline sqlite3_file *real(sqlite3_file *f) { return of(f)->real; }

inline void step(bool watched)
{
    State &s = state();
    if (!watched || !s.armed)
        return;
    if (++s.steps == s.crashAt)
        ::kill(::getpid(), SIGKILL);
}

inline int xClose(sqlite3_file *f) { return real(f)->pMethods->xClose(real(f)); }
inline int xRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), b, n, o); }
inline int xWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o)
{
    step(of(f)->watched);
    return real(f)->pMethods->xWrite(real(f), b, n, o);
}
inline int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    step(of(f)->watched);
    return real(f)->pMethods->xTruncate(real(f), size);
}
inline int xSync(sqlite3_file *f, int flags)
{
    step(of(f)->watched);
    return real(f)->pMethods->xSync(real(f), flags);
}
inline int xFileSize(sqlite3_file *f, sqlite3_int64 *size) { return real(f)->pMethods->xFileSize(real(f), size); }
inline int xLock(sqlite3_file *f, int l) { return real(f)->pMethods->xLock(real(f), l); }
inline int xUnlock(sqlite3_file *f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
inline int xCheckReservedLock(sqlite3_file *f, int *r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
inline int xFileControl(sqlite3_file *f, int op, void *a) { return real(f)->pMethods->xFileControl(real(f), op, a); }
inline int xSectorSize(sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); }
inline int xDeviceCharacteristics(sqlite3_file *f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
inline int xShmMap(sqlite3_file *f, int pg, int size, int extend, void volatile **p)
{
    return real(f)->pMethods->xShmMap(real(f), pg, size, extend, p);
}
inline int xShmLock(sqlite3_file *f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
inline void xShmBarrier(sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); }
inline int xShmUnmap(sqlite3_file *f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
inline int xFetch(sqlite3_file *f, sqlite3_int64 o, int n, void **p) { return real(f)->pMethods->xFetch(real(f), o, n, p); }
inline int xUnfetch(sqlite3_file *f, sqlite3_int64 o, void *p) { return real(f)->pMethods->xUnfetch(real(f), o, p); }

inline const sqlite3_io_methods kMethods = {
    3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock, xCheckReservedLock, xFileControl,
    xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch,
};

inline int xOpen(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
{
    State &s = state();
    File *file = of(f);
    file->real = reinterpret_cast<sqlite3_file *>(file + 1);
    file->watched = name && std::strstr(name, s.match.constData());
    const int rc = s.real->xOpen(s.real, name, file->real, flags, outFlags);
    // A file the default layer did not open is never closed through this one.
    file->base.pMethods = file->real->pMethods ? &kMethods : nullptr;
    return rc;
}

inline int xDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    State &s = state();
    step(name && std::strstr(name, s.match.constData()));
    return s.real->xDelete(s.real, name, syncDir);
}

// Becomes the default file system of every connection opened afterwards; Match selects the
// files whose steps count (a part of their path).
inline void install(const QByteArray &match)
{
    State &s = state();
    s.match = match;
    if (s.real)
        return;
    s.real = sqlite3_vfs_find(nullptr);
    // The default layer's own entries (and its data) serve everything but opening and removing.
    s.layer = *s.real;
    s.layer.zName = "crashvfs";
    s.layer.pNext = nullptr;
    s.layer.szOsFile = int(sizeof(File)) + s.real->szOsFile;
    s.layer.xOpen = xOpen;
    s.layer.xDelete = xDelete;
    sqlite3_vfs_register(&s.layer, 1);
}

// Counts steps from now; at step CrashAt (1 the first, 0 never) the process dies.
inline void arm(int crashAt)
{
    State &s = state();
    s.crashAt = crashAt;
    s.steps = 0;
    s.armed = true;
}

inline int steps() { return state().steps; }

} // namespace crashvfs
