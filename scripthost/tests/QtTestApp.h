// QtTestApp: the one QCoreApplication that Qt's JavaScript engine needs, made on first use.
#pragma once

#include <QCoreApplication>

inline void EnsureQtApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "ORVScriptTests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}
