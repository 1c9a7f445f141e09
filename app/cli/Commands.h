// The commands of linkmoor-cli that live in files of their own.
#pragma once

#include <string>
#include <utility>
#include <vector>

using CommandOptions = std::vector<std::pair<std::string, std::string>>;

// Each returns the process exit status: 0 done, 1 bad usage or unreadable input.
int ReportCommand(const std::vector<std::string>& positional, const CommandOptions& options);
int ExportCommand(const std::vector<std::string>& positional, const CommandOptions& options);
int ServeCommand(const std::vector<std::string>& positional, const CommandOptions& options);
