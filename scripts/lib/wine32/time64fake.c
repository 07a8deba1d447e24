/* LD_PRELOAD shim for 32-bit Wine under a faked clock (libfaketime:i386).
 * Debian's i386 Wine is built with a 64-bit time_t: its ntdll.so and wineserver
 * read the clock through glibc's __clock_gettime64, __gettimeofday64 and __time64,
 * which libfaketime 0.9.10 does not wrap: the 32-bit Wine processes kept the real
 * clock while the 64-bit wineserver had the faked one. Here the 64-bit-time entries call
 * the 32-bit-time functions found first in the global scope (libfaketime's, preloaded
 * before this shim) and widen what they return. A faked time past 2038-01-19 does not
 * fit i386 libfaketime's 32-bit time_t: it wraps round 2^32 s (2040-01-02 03:04:05 read
 * as 1903-11-26 20:35:51) and some of Wine's processes crash.
 * libfaketime also hands its processes a semaphore and shared memory named in
 * FAKETIME_SHARED, and sem_t differs between i386 and x86_64: an i386 process waiting
 * on one an x86_64 process made (or the other way round) waits for ever. So each
 * process, of either architecture (this file is built for both), forgets the name
 * before libfaketime starts (this shim comes after it in LD_PRELOAD, so its
 * constructor runs first) and libfaketime makes objects of its own. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/time.h>
#include <time.h>

__attribute__((constructor)) static void forgetSharedObjects(void)
{
    unsetenv("FAKETIME_SHARED");
}

#ifdef __i386__
struct timespec64 { int64_t tv_sec; int32_t tv_nsec; int32_t pad; };
struct timeval64 { int64_t tv_sec; int64_t tv_usec; };

typedef int (*clock_gettime_fn)(clockid_t, struct timespec *);
typedef int (*gettimeofday_fn)(struct timeval *, void *);
typedef time_t (*time_fn)(time_t *);

static clock_gettime_fn faked_clock_gettime;
static gettimeofday_fn faked_gettimeofday;
static time_fn faked_time;

__attribute__((constructor)) static void init(void)
{
    faked_clock_gettime = (clock_gettime_fn)dlsym(RTLD_DEFAULT, "clock_gettime");
    faked_gettimeofday = (gettimeofday_fn)dlsym(RTLD_DEFAULT, "gettimeofday");
    faked_time = (time_fn)dlsym(RTLD_DEFAULT, "time");
}

int __clock_gettime64(clockid_t clock, struct timespec64 *out)
{
    if (!faked_clock_gettime) init();
    struct timespec now;
    int ret = faked_clock_gettime(clock, &now);
    if (ret == 0 && out) {
        out->tv_sec = now.tv_sec;
        out->tv_nsec = (int32_t)now.tv_nsec;
        out->pad = 0;
    }
    return ret;
}

int __gettimeofday64(struct timeval64 *out, void *zone)
{
    if (!faked_gettimeofday) init();
    struct timeval now;
    int ret = faked_gettimeofday(out ? &now : NULL, zone);
    if (ret == 0 && out) {
        out->tv_sec = now.tv_sec;
        out->tv_usec = now.tv_usec;
    }
    return ret;
}

int64_t __time64(int64_t *out)
{
    if (!faked_time) init();
    time_t now = faked_time(NULL);
    if (now == (time_t)-1) return -1;
    if (out) *out = now;
    return now;
}
#endif
