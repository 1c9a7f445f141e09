// KeyringPasswordStore: site passwords kept in the user's keyring instead of the project file.
#pragma once

#include "LinkmoorPersistExport.h"
#include "app/persist/ProjectFile.h"

#include <set>
#include <string>

// Without a keyring (a headless machine) a password lasts for the run only;
// the first failure says so once on stderr and later calls do not retry.
class LINKMOOR_PERSIST_API KeyringPasswordStore : public PasswordStore {
public:
    KeyringPasswordStore();
    ~KeyringPasswordStore() override;

    bool Store(const char* projectPath, const char* rootUrl, const char* password) override;
    bool Fetch(const char* projectPath, const char* rootUrl, String& password) override;

    bool Available() const { return available; }

private:
    void Unavailable(const char* rootUrl, const char* reason);
    bool available = true;
    bool warned = false;
    // Entries this run knows to be in the keyring; only they are ever deleted,
    // so saving projects without passwords never touches the keyring.
    std::set<std::string> known;
};
