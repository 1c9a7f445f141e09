// linkmoor-cli diff: what changed between two crawls, with an exit status CI can act on.
#include "Commands.h"

#include "app/engine/model/Project.h"
#include "app/persist/ProjectFile.h"
#include "app/reports/ProjectDiff.h"

#include <cstdio>

namespace {

constexpr int kNothingBroke = 0;
constexpr int kSomethingBroke = 1;
constexpr int kBadUsage = 2;

int Problem(const std::string& problem) {
    std::fprintf(stderr, "linkmoor-cli: %s\n", problem.c_str());
    return kBadUsage;
}

} // namespace

int DiffCommand(const std::vector<std::string>& positional, const CommandOptions& options) {
    if (positional.size() != 2) return Problem("diff takes two project files: OLD.lmp NEW.lmp");
    DiffFormat format = DiffFormat::kText;
    for (const auto& [name, value] : options) {
        if (name != "--format") return Problem("diff does not take " + name);
        if (value == "jsonl")
            format = DiffFormat::kJsonLines;
        else if (value == "markdown")
            format = DiffFormat::kMarkdown;
        else if (value != "text")
            return Problem("--format is text (the default), jsonl or markdown");
    }
    Project older, newer;
    if (!LoadProject(older, positional[0].c_str()))
        return Problem("cannot read project " + positional[0]);
    if (!LoadProject(newer, positional[1].c_str()))
        return Problem("cannot read project " + positional[1]);
    const std::vector<ProjectChange> changes = DiffProjects(older, newer);
    const std::string text = FormatChanges(changes, format);
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0) return Problem("could not write the changes");
    return SomethingBroke(changes) ? kSomethingBroke : kNothingBroke;
}
