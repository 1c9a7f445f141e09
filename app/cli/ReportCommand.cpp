// linkmoor-cli report: not part of this build yet.
#include "Commands.h"

#include <cstdio>

int ReportCommand(const std::vector<std::string>&, const CommandOptions&) {
    std::fprintf(stderr, "linkmoor-cli: report is not available in this build\n");
    return 1;
}
