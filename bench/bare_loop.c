/* The least a directory listing with times can do: read the directory, stat each entry
 * and format its local modification time. Prints the best wall time of the repetitions. */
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
    unsigned long checksum = 0, count = 0;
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
            struct tm tm;
            char text[32];
            localtime_r(&st.st_mtime, &tm);
            size_t n = strftime(text, sizeof text, "%y/%m/%d %H:%M:%S", &tm);
            checksum += n + (unsigned char)text[n - 1];
            ++count;
        }
        closedir(dir);
        double took = Now() - start;
        if (took < best) best = took;
    }
    printf("best_seconds=%.6f count=%lu checksum=%lu\n", best, count, checksum);
    return 0;
}
