// linkmoor-cli export: not part of this build yet.
#include "Commands.h"

#include <cstdio>

int ExportCommand(const std::vector<std::string>&, const CommandOptions&) {
    std::fprintf(stderr, "linkmoor-cli: export is not available in this build\n");
    return 1;
}
