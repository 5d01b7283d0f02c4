#pragma once
// A program folder for a benchmark, holding a copy of the database the build made (VARNOCK_BINARY_DIR).

#include "support/ProgramFilesUnit.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

// Points the program's files into folder and copies the database the build made there; false (said on stderr)
// when there is none.
inline bool PrepareBenchDatabase(const QTemporaryDir& folder)
{
    SetExecutablePathForTesting(folder.filePath("Varnock"));
    if (!QFile::copy(QStringLiteral(VARNOCK_BINARY_DIR "/bin/Varnock.ABS"), ProgramFile(".ABS"))) {
        std::fprintf(stderr, "no database at %s/bin/Varnock.ABS\n", VARNOCK_BINARY_DIR);
        return false;
    }
    QFile::setPermissions(ProgramFile(".ABS"), QFile::ReadOwner | QFile::WriteOwner);
    return true;
}
