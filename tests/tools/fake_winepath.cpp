// A stand-in for Wine's winepath, started by the tests as "winepath" from a directory put
// first on $PATH:
//
//   winepath -w HOST_PATH
//
// prints HOST_PATH as Wine's default drive Z: (the host's root) names it, "/" turned into
// "\", and exits 0. Any other command line prints nothing and exits 2.
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "-w") != 0 || argv[2][0] != '/') return 2;
    std::string windows = "Z:";
    for (const char* c = argv[2]; *c != '\0'; ++c) windows += *c == '/' ? '\\' : *c;
    std::printf("%s\n", windows.c_str());
    return 0;
}
