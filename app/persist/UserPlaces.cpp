// UserPlaces: the data folder found from where the program runs, and the documents folder.
#include "UserPlaces.h"

#include "core/PathWithin.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

// The data folder is found from the executable's own path, not from the prefix it was built for,
// so that an installed prefix can be copied or unpacked anywhere: DIR/bin/program reads
// DIR/share/linkmoor. Only a program that runs from inside the build tree, and has no installed
// data beside it, reads data/ of the source tree; an installed program never looks there, even
// when its own data folder is missing. An executable whose path cannot be read is taken as
// installed.
std::string DataDirectory() {
    if (const char* env = std::getenv("LINKMOOR_DATA_DIR")) return env;
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    const fs::path installed =
        (executable.parent_path().parent_path() / LINKMOOR_INSTALL_DATADIR).lexically_normal();
    if (fs::exists(installed / "Linkmoor.ext", error)) return installed.string();
    if (PathIsWithin(executable, fs::weakly_canonical(LINKMOOR_BUILD_DIR, error)))
        return LINKMOOR_SOURCE_DATA_DIR;
    return installed.string();
}

std::string DefaultProjectDirectory() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) documents = QDir::homePath() + "/Documents";
    return (documents + "/Linkmoor").toStdString();
}

std::string UserFileTypesPath() {
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) data = QDir::homePath() + "/.local/share";
    return (data + "/linkmoor/Linkmoor.ext").toStdString();
}
