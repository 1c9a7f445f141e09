// linkmoor-cli serve: not part of this build yet.
#include "Commands.h"

#include <cstdio>

int ServeCommand(const std::vector<std::string>&, const CommandOptions&) {
    std::fprintf(stderr, "linkmoor-cli: serve is not available in this build\n");
    return 1;
}
