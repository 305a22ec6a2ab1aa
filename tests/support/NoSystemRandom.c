/* Preloaded into a test process to stand for a machine whose system random source cannot be
   opened (a sandbox, a chroot without /dev): every way of opening it fails with ENOENT, and
   everything else goes on to the C library. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

static int isRandomSource (const char* path)
{
    return path != NULL && (strcmp (path, "/dev/urandom") == 0 || strcmp (path, "/dev/random") == 0);
}

static mode_t modeArgument (int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg (args, mode_t) : 0;
}

#define FORWARD(name, type) ((type) dlsym (RTLD_NEXT, name))

int open (const char* path, int flags, ...)
{
    va_list args;
    va_start (args, flags);
    const mode_t mode = modeArgument (flags, args);
    va_end (args);
    if (isRandomSource (path))
        return errno = ENOENT, -1;
    return FORWARD ("open", int (*) (const char*, int, ...)) (path, flags, mode);
}

int open64 (const char* path, int flags, ...)
{
    va_list args;
    va_start (args, flags);
    const mode_t mode = modeArgument (flags, args);
    va_end (args);
    if (isRandomSource (path))
        return errno = ENOENT, -1;
    return FORWARD ("open64", int (*) (const char*, int, ...)) (path, flags, mode);
}

int openat (int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start (args, flags);
    const mode_t mode = modeArgument (flags, args);
    va_end (args);
    if (isRandomSource (path))
        return errno = ENOENT, -1;
    return FORWARD ("openat", int (*) (int, const char*, int, ...)) (dir, path, flags, mode);
}

FILE* fopen (const char* path, const char* mode)
{
    if (isRandomSource (path))
        return errno = ENOENT, (FILE*) NULL;
    return FORWARD ("fopen", FILE* (*) (const char*, const char*)) (path, mode);
}

FILE* fopen64 (const char* path, const char* mode)
{
    if (isRandomSource (path))
        return errno = ENOENT, (FILE*) NULL;
    return FORWARD ("fopen64", FILE* (*) (const char*, const char*)) (path, mode);
}
