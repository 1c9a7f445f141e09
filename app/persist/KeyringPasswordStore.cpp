// KeyringPasswordStore: one synchronous keyring job per call, through QtKeychain.
#include "app/persist/KeyringPasswordStore.h"

#include <QEventLoop>
#include <QString>

#include <qt6keychain/keychain.h>

#include <cstdio>

namespace {

const QString kService = QStringLiteral("Linkmoor Spider");

std::string KeyOf(const char* projectPath, const char* rootUrl) {
    return std::string(projectPath ? projectPath : "") + "|" + (rootUrl ? rootUrl : "");
}

// Runs a job to its end on a local event loop.
void RunJob(QKeychain::Job& job) {
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

} // namespace

KeyringPasswordStore::KeyringPasswordStore() = default;

KeyringPasswordStore::~KeyringPasswordStore() = default;

void KeyringPasswordStore::Unavailable(const char* rootUrl, const char* reason) {
    available = false;
    if (warned) return;
    warned = true;
    std::fprintf(stderr,
                 "***WARNING: No keyring available (%s): the password of %s is kept for this "
                 "run only.\n",
                 reason, rootUrl ? rootUrl : "");
}

bool KeyringPasswordStore::Store(const char* projectPath, const char* rootUrl,
                                 const char* password) {
    std::string key = KeyOf(projectPath, rootUrl);
    bool forget = !password || !*password;
    if (forget && !known.count(key)) return true;
    if (!available) {
        if (!forget) Unavailable(rootUrl, "earlier failure");
        return false;
    }
    if (forget) {
        QKeychain::DeletePasswordJob job(kService);
        job.setKey(QString::fromStdString(key));
        RunJob(job);
        known.erase(key);
        return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
    }
    QKeychain::WritePasswordJob job(kService);
    job.setKey(QString::fromStdString(key));
    job.setTextData(QString::fromUtf8(password));
    RunJob(job);
    if (job.error() != QKeychain::NoError) {
        Unavailable(rootUrl, job.errorString().toUtf8().constData());
        return false;
    }
    known.insert(key);
    return true;
}

bool KeyringPasswordStore::Fetch(const char* projectPath, const char* rootUrl, String& password) {
    if (!available) return false;
    std::string key = KeyOf(projectPath, rootUrl);
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(QString::fromStdString(key));
    RunJob(job);
    if (job.error() == QKeychain::EntryNotFound) return false;
    if (job.error() != QKeychain::NoError) {
        // Said only when a password is to be kept: most sites have none.
        available = false;
        return false;
    }
    known.insert(key);
    password = job.textData().toUtf8().constData();
    return true;
}
