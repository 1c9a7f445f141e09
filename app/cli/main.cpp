// linkmoor-cli: the command-line front end, running the engine without a display.
#include "core/String.h"

#include <cstdio>
#include <cstring>

namespace {

int Usage(FILE* out) {
    std::fputs("Usage: linkmoor-cli [help]\n"
               "\n"
               "Linkmoor Spider maps, checks, downloads and localizes web sites.\n"
               "This build provides the foundation libraries:\n"
               "  ORVCore    strings, owning lists, line files\n"
               "  ORVError   numbered errors, error files and the error log\n"
               "  ORVSocket  IPv4 stream sockets for clients and servers\n"
               "  LinkmoorEngine  the crawl's site and rule records\n"
               "Mapping a site from the command line arrives with the crawl engine.\n",
               out);
    return out == stderr ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0)
        return Usage(stdout);
    std::fprintf(stderr, "linkmoor-cli: unknown command '%s'\n\n", argv[1]);
    return Usage(stderr);
}
