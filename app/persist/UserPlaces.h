// UserPlaces: where the programs find their data files, keep their settings and put projects.
#pragma once

#include "LinkmoorPersistExport.h"

#include <string>

// The names the per-user settings are kept under.
inline constexpr const char* kSettingsOrganization = "Orrovan Software";
inline constexpr const char* kSettingsApplication = "Linkmoor Spider";

// The folder of the shipped data files (file types, documents, blank
// scripts): LINKMOOR_DATA_DIR when set, else share/linkmoor beside the
// folder of the running executable, else data/ of the source tree when the
// executable is in the build tree.
LINKMOOR_PERSIST_API std::string DataDirectory();

// ~/Documents/Linkmoor (the desktop's documents folder), where projects go
// until the user names another folder.
LINKMOOR_PERSIST_API std::string DefaultProjectDirectory();

// The user's own copy of the file types, edited and learned while crawling:
// linkmoor/Linkmoor.ext below the user's data folder (~/.local/share).
LINKMOOR_PERSIST_API std::string UserFileTypesPath();
