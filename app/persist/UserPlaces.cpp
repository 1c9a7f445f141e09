// UserPlaces: the data folder found from the environment or the build, and the documents folder.
#include "UserPlaces.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>

std::string DataDirectory() {
    if (const char* env = std::getenv("LINKMOOR_DATA_DIR")) return env;
    for (const char* candidate : {LINKMOOR_SOURCE_DATA_DIR, LINKMOOR_INSTALLED_DATA_DIR}) {
        if (std::filesystem::exists(std::string(candidate) + "/Linkmoor.ext")) return candidate;
    }
    return LINKMOOR_INSTALLED_DATA_DIR;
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
