/* A one-thread listing with times and nothing more: read the directory and stat each entry,
 * keeping the modification time as a number (no time formatting, unlike bare_loop.c). The
 * fairest single-threaded opponent for the snapshot, which formats a time only when a row is
 * shown. Prints the best wall time of the repetitions. */
#define _POSIX_C_SOURCE 200809L
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

static double Now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s DIR [REPS]\n", argv[0]);
        return 2;
    }
    int reps = argc > 2 ? atoi(argv[2]) : 5;
    double best = 1e30;
    unsigned long long checksum = 0;
    unsigned long count = 0;
    for (int r = 0; r < reps; ++r) {
        double start = Now();
        DIR* dir = opendir(argv[1]);
        if (!dir) {
            perror(argv[1]);
            return 1;
        }
        int fd = dirfd(dir);
        struct dirent* e;
        count = 0;
        while ((e = readdir(dir)) != NULL) {
            if (e->d_name[0] == '.') continue;
            struct stat st;
            if (fstatat(fd, e->d_name, &st, 0) != 0) continue;
            checksum += (unsigned long long)st.st_mtime;
            ++count;
        }
        closedir(dir);
        double took = Now() - start;
        if (took < best) best = took;
    }
    printf("best_seconds=%.6f count=%lu checksum=%llu\n", best, count, checksum);
    return 0;
}
